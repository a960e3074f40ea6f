#pragma once
// Readable failure messages for property-list values in tests.

#include <ostream>

#include "platform/foundation/PropertyList.h"

void PrintTo(const PropertyList& list, std::ostream* out);
