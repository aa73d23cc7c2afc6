// Whole files the program reads or makes, and knowing it got all of them:
// a full disk or a folder in the way is an error, never a short file, and
// a file the player names is read with a limit, whatever kind of file it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes `size` bytes to `path`, replacing the file. False with `error`
// naming the file and the reason when any byte did not reach it; a partial
// file is then removed.
bool csWriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error);

// Replaces `path` so that it is never seen half written, even after a crash
// or on a full disk: the bytes go to a new file beside it, reach the disk,
// and take its name in one step. Missing parent folders are made. False with
// `error` naming the file and the reason; the old file is then untouched.
bool csReplaceWholeFile(const std::string& path, const std::string& text, std::string& error);

// Reads the file at `path` whole into `text`, `what` naming it in messages
// ("cannot read <what> '<path>': ..."). A folder is refused, and the limit
// is checked as the file is read: a pipe, a device or a FIFO has no size to
// check first and may never end.
bool csReadWholeFile(const std::string& path, const char* what, std::uintmax_t maxBytes,
                     std::string& text, std::string& error);
