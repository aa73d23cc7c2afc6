// Writing a file the program makes (screenshots, dumps) and knowing it is all
// there: a full disk or a folder in the way is an error, never a short file.
#pragma once

#include <cstddef>
#include <string>

// Writes `size` bytes to `path`, replacing the file. False with `error`
// naming the file and the reason when any byte did not reach it; a partial
// file is then removed.
bool csWriteWholeFile(const std::string& path, const void* data, size_t size, std::string& error);
