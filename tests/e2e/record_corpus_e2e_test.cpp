// The recorded games of tests/records/ replayed on the null driver: the
// world every 60 frames and at the end must be what is stored beside each
// record (<name>.dumps), and the first dump that differs names the frame
// where the game went another way. Every tenth dump and the end's are kept
// whole, to show what differs; the others as a digest, to keep the files
// small. With KELVOX_RECORDS_UPDATE=1 the stored dumps are written anew
// instead (tools/records.sh dumps), for a change of behaviour made on
// purpose.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr unsigned long kDumpEvery = 60;   // frames between stored dumps
constexpr unsigned long kWholeEvery = 10;  // of those, one in this many is kept whole
constexpr const char* kEndTag = "end";     // the frame of the replay's end dump
constexpr const char* kWholeTag = "dump";
constexpr const char* kDigestTag = "digest";

const fs::path& RecordsDir() {
  static const fs::path dir = fs::path(KELVOX_SOURCE_DIR) / "tests" / "records";
  return dir;
}

std::vector<std::string> RecordNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(RecordsDir(), ec))
    if (entry.path().extension() == ".rec") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One stored dump: the frame of a script's dump line, or the end.
struct StoredDump {
  std::optional<unsigned long> frame;  // empty: the end
  json world;                          // null when only the digest is kept
  std::string digest;
};

// FNV-1a of the dump's compact text, in hex: the same world, the same digest.
std::string Digest(const json& world) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : world.dump()) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::string Label(const StoredDump& dump) {
  return dump.frame ? "frame " + std::to_string(*dump.frame) : "the end";
}

// The stored dumps, one a line: "<frame> dump <json>" or "<frame> digest
// <hex>", the end's as "end dump <json>".
bool ReadStored(const fs::path& path, std::vector<StoredDump>& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "no stored dumps in " + path.string() + " (tools/records.sh dumps makes them)";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string frame, kind, rest;
    words >> frame >> kind;
    std::getline(words >> std::ws, rest);
    StoredDump dump;
    if (frame != kEndTag) dump.frame = std::strtoul(frame.c_str(), nullptr, 10);
    if (kind == kWholeTag) {
      dump.world = json::parse(rest, nullptr, /*allow_exceptions=*/false);
      dump.digest = Digest(dump.world);
    } else if (kind == kDigestTag && dump.frame) {
      dump.digest = rest;
    }
    if (dump.digest.empty() || dump.world.is_discarded()) {
      error = path.string() + ":" + std::to_string(number) + ": not a stored dump";
      return false;
    }
    out.push_back(std::move(dump));
  }
  return true;
}

void WriteStored(const fs::path& path, const std::vector<StoredDump>& dumps) {
  std::ofstream out(path);
  for (size_t i = 0; i < dumps.size(); ++i) {
    const StoredDump& dump = dumps[i];
    bool whole = !dump.frame || (i + 1) % kWholeEvery == 0;
    out << (dump.frame ? std::to_string(*dump.frame) : kEndTag) << ' '
        << (whole ? kWholeTag : kDigestTag) << ' '
        << (whole ? dump.world.dump() : Digest(dump.world)) << '\n';
  }
}

// Where `now` first differs from `was`, as "path: was X, now Y"; empty when
// they are the same.
std::string FirstDifference(const json& was, const json& now, const std::string& path = "") {
  if (was.type() == now.type() && (was.is_object() || was.is_array())) {
    if (was.size() != now.size())
      return path + ": " + std::to_string(was.size()) + " entries, now " +
             std::to_string(now.size());
    if (was.is_array()) {
      for (size_t i = 0; i < was.size(); ++i)
        if (std::string d = FirstDifference(was[i], now[i], path + "[" + std::to_string(i) + "]");
            !d.empty())
          return d;
      return {};
    }
    for (auto it = was.begin(); it != was.end(); ++it) {
      if (!now.contains(it.key())) return path + "." + it.key() + ": gone";
      if (std::string d = FirstDifference(it.value(), now[it.key()], path + "." + it.key());
          !d.empty())
        return d;
    }
    return {};
  }
  if (was == now) return {};
  return path + ": was " + was.dump() + ", now " + now.dump();
}

// Replays `record` with a dump at each of `frames` and at the end; the
// dumps in the order asked, the end's last. False with `error` when the run
// fails.
bool Replay(const fs::path& record, const std::vector<unsigned long>& frames,
            std::vector<StoredDump>& out, std::string& error) {
  TempDir dir;
  std::string script;
  for (unsigned long frame : frames)
    script += std::to_string(frame) + " dump " + dir.File(std::to_string(frame) + ".json") + "\n";
  ProgramRun run = RunProgram("--video=null --replay=" + record.string() +
                              " --script=" + dir.Write("dumps.txt", script) +
                              " --dump-at-end=" + dir.File("end.json"));
  if (run.exitStatus != 0) {
    error = "the replay failed:\n" + run.output;
    return false;
  }
  out.clear();
  auto read = [&](std::optional<unsigned long> frame, const std::string& file) {
    json world = json::parse(std::ifstream(dir.File(file)), nullptr, false);
    out.push_back({frame, world, Digest(world)});
  };
  for (unsigned long frame : frames) read(frame, std::to_string(frame) + ".json");
  read(std::nullopt, "end.json");
  return true;
}

// Writes the stored dumps anew: one every kDumpEvery frames of the replay,
// short of its end, and the end.
void Update(const fs::path& record, const fs::path& stored) {
  std::vector<StoredDump> dumps;
  std::string error;
  ASSERT_TRUE(Replay(record, {}, dumps, error)) << error;
  unsigned long end = dumps.back().world["frame"].get<unsigned long>();
  std::vector<unsigned long> frames;
  for (unsigned long frame = kDumpEvery; frame < end; frame += kDumpEvery) frames.push_back(frame);
  ASSERT_TRUE(Replay(record, frames, dumps, error)) << error;
  WriteStored(stored, dumps);
}

class RecordCorpusE2ETest : public testing::TestWithParam<std::string> {};

TEST_P(RecordCorpusE2ETest, ReplaysToItsStoredDumps) {
  const fs::path record = RecordsDir() / (GetParam() + ".rec");
  const fs::path stored = RecordsDir() / (GetParam() + ".dumps");
  if (const char* update = std::getenv("KELVOX_RECORDS_UPDATE"); update && *update == '1')
    return Update(record, stored);

  std::vector<StoredDump> expected, replayed;
  std::string error;
  ASSERT_TRUE(ReadStored(stored, expected, error)) << error;
  ASSERT_FALSE(expected.empty() || expected.back().frame) << stored << " ends without the end";
  std::vector<unsigned long> frames;
  for (const StoredDump& dump : expected)
    if (dump.frame) frames.push_back(*dump.frame);
  ASSERT_TRUE(Replay(record, frames, replayed, error)) << error;
  ASSERT_EQ(replayed.size(), expected.size());
  // In the order the game reached them: the first that differs is where it
  // went another way. A digest cannot say what differs: the next dump kept
  // whole shows it.
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].digest == replayed[i].digest) continue;
    size_t whole = i;
    while (expected[whole].world.is_null()) ++whole;
    FAIL() << GetParam() << " diverged at " << Label(expected[i]) << " ("
           << (i ? Label(expected[i - 1]) : "the start") << " still matched); at "
           << Label(expected[whole]) << ", "
           << FirstDifference(expected[whole].world, replayed[whole].world)
           << "\nif the change is meant, tools/records.sh dumps stores the new behaviour";
  }
}

INSTANTIATE_TEST_SUITE_P(Records, RecordCorpusE2ETest, testing::ValuesIn(RecordNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
