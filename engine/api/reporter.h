// The reporter: start-up failures and other engine messages.
#pragma once

#include <cstdarg>
#include <string>

#include "engine/api/objreg.h"

enum {
  CS_REPORTER_SEVERITY_BUG = 0,
  CS_REPORTER_SEVERITY_ERROR = 1,
  CS_REPORTER_SEVERITY_WARNING = 2,
  CS_REPORTER_SEVERITY_NOTIFY = 3,
  CS_REPORTER_SEVERITY_DEBUG = 4,
};

struct iReporterListener : public virtual iBase {
  SCF_INTERFACE(iReporterListener, 1, 0, 0)
  virtual void Report(int severity, const char* msgId, const char* text) = 0;
};

struct iReporter : public virtual iBase {
  SCF_INTERFACE(iReporter, 1, 0, 0)
  virtual void Report(int severity, const char* msgId, const char* fmt, ...) = 0;
  virtual void ReportV(int severity, const char* msgId, const char* fmt, va_list args) = 0;
  virtual void AddListener(iReporterListener* listener) = 0;
  virtual void RemoveListener(iReporterListener* listener) = 0;
};

// Prints every report to standard output.
struct iStandardReporterListener : public virtual iReporterListener {
  SCF_INTERFACE_EXTENDS(iStandardReporterListener, iReporterListener, 1, 0, 0)
};

// Reports through the registry's reporter, or straight to standard output
// in the listener's format when there is no reporter yet.
void csReport(iObjectRegistry* reg, int severity, const char* msgId, const char* fmt, ...);
void csReportV(iObjectRegistry* reg, int severity, const char* msgId, const char* fmt,
               va_list args);

// The line the standard listener prints for one report, without line end.
const char* csSeverityName(int severity);

// `text` safe to print on a terminal: control characters (which a data
// file can carry into a message, escape sequences among them) become
// "\xNN"; line ends and tabs stay.
std::string csTerminalSafe(const char* text);
