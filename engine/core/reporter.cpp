/*
 * Formats messages and delivers them to listeners, or prints them to standard output when the
 * reporter has no listeners or the registry has no reporter. csReport goes through csReportV to
 * the reporter's ReportV, which formats once and gives every listener the same finished text. The
 * standard listener attaches itself in Initialize, so the reporter must be in the registry before
 * that plugin is loaded. Printed IDs and texts pass through csTerminalSafe; listeners receive them
 * unescaped.
 */
#include "engine/api/reporter.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/api/plugin.h"

namespace {

std::string Format(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // The first pass has no buffer and only measures. It uses up the copy, because a va_list cannot
  // be read twice and args is needed for the second pass.
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text(n > 0 ? n : 0, '\0');
  // The size n + 1 leaves room for the terminator, which lands on the string's own. A negative n,
  // meaning a format error, gives an empty text.
  if (n > 0) std::vsnprintf(text.data(), n + 1, fmt, args);
  return text;
}

void PrintReport(int severity, const char* msgId, const char* text) {
  std::printf("%s [%s]: %s\n", csSeverityName(severity), csTerminalSafe(msgId).c_str(),
              csTerminalSafe(text).c_str());
  std::fflush(stdout);
}

class Reporter : public scfImplementation<Reporter, iReporter> {
 public:
  void Report(int severity, const char* msgId, const char* fmt, ...) override {
    va_list args;
    va_start(args, fmt);
    ReportV(severity, msgId, fmt, args);
    va_end(args);
  }
  void ReportV(int severity, const char* msgId, const char* fmt, va_list args) override {
    std::string text = Format(fmt, args);
    if (listeners.empty()) {
      PrintReport(severity, msgId, text.c_str());
      return;
    }
    for (auto& l : listeners) l->Report(severity, msgId, text.c_str());
  }
  void AddListener(iReporterListener* listener) override { listeners.emplace_back(listener); }
  void RemoveListener(iReporterListener* listener) override {
    // Drops every entry for this listener, so one that was added twice, and so called twice per
    // report, is gone after one call.
    std::erase_if(listeners, [&](const csRef<iReporterListener>& l) { return l == listener; });
  }

 private:
  std::vector<csRef<iReporterListener>> listeners;
};

class StandardReporterListener
    : public scfImplementation<StandardReporterListener, iStandardReporterListener, iComponent> {
 public:
  bool Initialize(iObjectRegistry* reg) override {
    csRef<iReporter> reporter(csQueryRegistry<iReporter>(reg));
    if (reporter) reporter->AddListener(this);
    // Succeeds without a reporter too: the plugin still loads, but it is attached to nothing.
    return true;
  }
  void Report(int severity, const char* msgId, const char* text) override {
    PrintReport(severity, msgId, text);
  }
};

}  // namespace

// Only files the factories; no reporter or listener exists until a plugin manager loads one.
void csRegisterReporterPlugins() {
  csPluginCatalogue::Add("crystalspace.utilities.reporter",
                         [](iObjectRegistry*) { return csPtr<iBase>(new Reporter); });
  csPluginCatalogue::Add("crystalspace.utilities.stdrep", [](iObjectRegistry*) {
    return csPtr<iBase>(new StandardReporterListener);
  });
}

const char* csSeverityName(int severity) {
  static const char* const names[] = {"BUG", "ERROR", "WARNING", "NOTIFY", "DEBUG"};
  return severity >= 0 && severity <= 4 ? names[severity] : "REPORT";
}

void csReportV(iObjectRegistry* reg, int severity, const char* msgId, const char* fmt,
               va_list args) {
  csRef<iReporter> reporter(csQueryRegistry<iReporter>(reg));
  if (reporter) {
    reporter->ReportV(severity, msgId, fmt, args);
    return;
  }
  PrintReport(severity, msgId, Format(fmt, args).c_str());
}

void csReport(iObjectRegistry* reg, int severity, const char* msgId, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  csReportV(reg, severity, msgId, fmt, args);
  va_end(args);
}

std::string csTerminalSafe(const char* text) {
  std::string out;
  if (!text) return out;
  // Writes one byte as four visible characters, high half first: 0x1b becomes \x1b.
  auto escape = [&out](unsigned char c) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (const char* p = text; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    // Reading one byte ahead stays inside the string, since *p is not the terminator; at worst
    // this is the terminator itself.
    auto next = static_cast<unsigned char>(p[1]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
      escape(c);
    } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
      // U+0080..U+009F, the 8-bit controls (CSI among them), in UTF-8.
      escape(c);
      escape(next);
      // Steps over the second byte of the pair, which is already written: C2 9B comes out as
      // \xc2\x9b.
      ++p;
    } else {
      // Printable ASCII, newline, tab and the bytes of other UTF-8 characters pass unchanged.
      out += static_cast<char>(c);
    }
  }
  return out;
}
