#include "engine/api/reporter.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/api/plugin.h"

namespace {

std::string Format(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text(n > 0 ? n : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), n + 1, fmt, args);
  return text;
}

void PrintReport(int severity, const char* msgId, const char* text) {
  std::printf("%s [%s]: %s\n", csSeverityName(severity), msgId ? msgId : "", text);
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
    return true;
  }
  void Report(int severity, const char* msgId, const char* text) override {
    PrintReport(severity, msgId, text);
  }
};

}  // namespace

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
