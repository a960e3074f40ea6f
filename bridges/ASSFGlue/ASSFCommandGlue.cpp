/*
 * Writes the objects in a command through a renderer made for each call.
 */
#include "bridges/ASSFGlue/ASSFCommandGlue.h"

#include "bridges/ASSFGlue/ASSFReferenceRendererGlue.h"

std::string ASSFCommand::formatObject(const ASValue& object, const ASAppData* appData) const {
  return ASSFReferenceRenderer().format(object, appData);
}
