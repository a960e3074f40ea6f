/*
 * Reads the language list from the current simulated Mac.
 */
#include "platform/foundation/NSLocale.h"

#include "platform/sim/Mac.h"

std::vector<std::string> NSLocale::preferredLanguages() {
  return sim::Mac::current().preferredLanguages;
}
