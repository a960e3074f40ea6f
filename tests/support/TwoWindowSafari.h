#pragma once
// The Safari the scripting tests ask: two windows, three and two tabs; the back window's last tab
// has no address.

#include "platform/sim/Applications.h"
#include "platform/sim/Mac.h"
#include "platform/sim/safari/Safari.h"

namespace testing_support {

inline sim::Safari& launchTwoWindowSafari(sim::Mac& mac) {
  return mac.service<sim::Browsers>().launch(
      sim::kSafariBundleIdentifier,
      {{CGRectMake(100, 60, 1200, 800), false,
        {{"a", "https://a.example/", true}, {"b", "https://b.example/"}, {"c", "https://c.example/"}}},
       {CGRectMake(50, 50, 600, 400), false, {{"d", "https://d.example/", true}, {"e", std::nullopt}}}});
}

}  // namespace testing_support
