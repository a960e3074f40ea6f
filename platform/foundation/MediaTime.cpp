/*
 * Reads the media time from the current simulated Mac's clock.
 */
#include "platform/foundation/MediaTime.h"

#include "platform/sim/Mac.h"

double CACurrentMediaTime() { return sim::Mac::current().clock().now(); }
