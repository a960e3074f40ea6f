#pragma once
// The system log, as `NSLog(@"%@", message)` writes it: one line per message on standard error
// with the date, the time with milliseconds, the process name and `[pid:thread]`.
//
// The format is always "%@" (checked when compiling): the message is written as it is, never read
// as a format, and kept whole, line breaks included.

#include <string_view>

class NSLogFormat {
 public:
  consteval NSLogFormat(const char* format) {
    if (format[0] != '%' || format[1] != '@' || format[2] != '\0') onlyTheObjectFormatIsSupported();
  }

 private:
  static void onlyTheObjectFormatIsSupported() {}
};

void NSLog(NSLogFormat format, std::string_view message);
