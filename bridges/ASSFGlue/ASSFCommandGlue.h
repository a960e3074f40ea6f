/*
 * Generates Safari's command classes from macro lists. Each parameter list is expanded twice
 * inside its class, once into a table from code to name and once into setters, so the two can't
 * drift apart. A setter stores its value under the parameter's code and returns the same command,
 * while the table answers for names and leaves unknown codes to ASCommand. A separate list at the
 * end ties builder names to the classes and their event codes.
 */
#pragma once
// The glue's commands: one class per command of Safari's scripting dictionary, with a setter per
// keyword parameter (each returns the command itself, so setters chain into one event) and the
// dictionary's names for the command and its parameters.

#include <memory>
#include <optional>
#include <string>

#include "platform/applevents/ASCommand.h"

// Commands without parameters derive from this class directly and so keep the base's answer for
// parameter names. Those with parameters come through ASSFCommandOf, which adds typed chaining.
class ASSFCommand : public ASCommand {
 public:
  // Objects in a command are written with the glue's names.
  std::string formatObject(const ASValue& object, const ASAppData* appData) const override;

 protected:
  // A plain constant type, so each class's table can be built at compile time. The name points to
  // a string literal and is not owned.
  struct ParameterName {
    FourCharCode code;
    const char* name;
  };
  // The setter name of `code` in a class's table, or the base's answer.
  template <std::size_t N>
  std::optional<std::string> parameterNameIn(const ParameterName (&names)[N],
                                             AEKeyword code) const {
    // A linear scan is enough, as the longest table has four entries. Each class needs its own
    // table because one code can have different names: "kfil" is savingIn for close but in for
    // save.
    for (const auto& entry : names)
      if (entry.code == code) return entry.name;
    // The call must name ASCommand. Unqualified, it would reach the generated override, which
    // calls this function again without end.
    return ASCommand::parameterNameForCode(code);
  }
};

// A command class `Self` with its setters.
template <class Self>
class ASSFCommandOf : public ASSFCommand {
 protected:
  // Changes this command and returns another owner of it, not a copy, so a chain such as new_ then
  // withData fills one event. The command must already be held by a shared_ptr, or
  // shared_from_this throws. The cast holds because Self is the class that derives from this
  // template.
  std::shared_ptr<Self> withParameter(ASValue value, AEKeyword code) {
    setParameter(std::move(value), code);
    return std::static_pointer_cast<Self>(shared_from_this());
  }
};

// A command without keyword parameters: its name only.
#define ASSF_COMMAND(Class, commandText)                                   \
  class Class : public ASSFCommand {                                       \
   public:                                                                 \
    std::string commandName() const override { return commandText; }      \
  };

// A command with keyword parameters: `PARAMETERS(X)` lists X(setter, code) for each.
#define ASSF_PARAMETER_NAME(setter, code) {fourCharCode(code), #setter},
// X(saving, "savo") becomes a method saving(value) that stores the value under the code "savo".
// Self is not an argument here; it comes from the alias in the surrounding class, which must stand
// before the setters.
#define ASSF_PARAMETER_SETTER(setter, code)                     \
  std::shared_ptr<Self> setter(ASValue value) {                 \
    return withParameter(std::move(value), fourCharCode(code)); \
  }
// PARAMETERS is the name of a list macro, applied first to the table entry and then to the setter.
// Each entry brings its own comma, and the trailing one is allowed in an initialiser. The list
// can't be empty, since the table would then be an array of no elements; such commands use
// ASSF_COMMAND.
#define ASSF_COMMAND_WITH_PARAMETERS(Class, commandText, PARAMETERS)                  \
  class Class : public ASSFCommandOf<Class> {                                         \
   public:                                                                            \
    using Self = Class;                                                               \
    std::string commandName() const override { return commandText; }                 \
    std::optional<std::string> parameterNameForCode(AEKeyword code) const override {  \
      static constexpr ParameterName names[] = {PARAMETERS(ASSF_PARAMETER_NAME)};     \
      return parameterNameIn(names, code);                                            \
    }                                                                                 \
    PARAMETERS(ASSF_PARAMETER_SETTER)                                                 \
  };

// In each list the first item is both the method's name and the text given back for the code, so
// renaming a setter also changes how the command is written.
#define ASSF_ADD_READING_LIST_ITEM_PARAMETERS(X) X(andPreviewText, "rlip") X(withTitle, "rlit")
#define ASSF_CLOSE_PARAMETERS(X) X(saving, "savo") X(savingIn, "kfil")
#define ASSF_DO_JAVA_SCRIPT_PARAMETERS(X) X(in, "dcnm")
#define ASSF_DUPLICATE_PARAMETERS(X) X(to, "insh") X(withProperties, "prdt")
#define ASSF_EMAIL_CONTENTS_PARAMETERS(X) X(of, "dcnm")
// The underscore in new_ is there because new is a C++ keyword, as with for_ below. It stays in
// the table, so the code "kocl" answers with new_.
#define ASSF_MAKE_PARAMETERS(X) \
  X(at, "insh") X(new_, "kocl") X(withData, "data") X(withProperties, "prdt")
#define ASSF_MOVE_PARAMETERS(X) X(to, "insh")
// Codes are compared exactly, so the capitals in "WIND" matter.
#define ASSF_OPEN_LOCATION_PARAMETERS(X) X(window, "WIND")
#define ASSF_PRINT_PARAMETERS(X) X(printDialog, "pdlg") X(withProperties, "prdt")
#define ASSF_QUIT_PARAMETERS(X) X(saving, "savo")
#define ASSF_SAVE_PARAMETERS(X) X(as, "fltp") X(in, "kfil")
#define ASSF_SEARCH_THE_WEB_PARAMETERS(X) X(for_, "qury") X(in, "dcnm")
// The same word can stand for different codes: to is "data" here but "insh" in duplicate and move.
#define ASSF_SET_PARAMETERS(X) X(to, "data")

// The quoted text is the dictionary's name and may differ from the builder's, as with delete and
// delete_. A new command with a builder needs a class here and a row in ASSF_COMMANDS; its
// parameter list must be defined above the line that uses it.
ASSF_COMMAND(ASSFActivateCommand, "activate")
ASSF_COMMAND_WITH_PARAMETERS(ASSFAddReadingListItemCommand, "addReadingListItem",
                             ASSF_ADD_READING_LIST_ITEM_PARAMETERS)
ASSF_COMMAND_WITH_PARAMETERS(ASSFCloseCommand, "close", ASSF_CLOSE_PARAMETERS)
ASSF_COMMAND(ASSFCountCommand, "count")
ASSF_COMMAND(ASSFDeleteCommand, "delete")
ASSF_COMMAND(ASSFDispatchMessageToExtensionCommand, "dispatchMessageToExtension")
ASSF_COMMAND_WITH_PARAMETERS(ASSFDoJavaScriptCommand, "doJavaScript",
                             ASSF_DO_JAVA_SCRIPT_PARAMETERS)
ASSF_COMMAND_WITH_PARAMETERS(ASSFDuplicateCommand, "duplicate", ASSF_DUPLICATE_PARAMETERS)
ASSF_COMMAND_WITH_PARAMETERS(ASSFEmailContentsCommand, "emailContents",
                             ASSF_EMAIL_CONTENTS_PARAMETERS)
ASSF_COMMAND(ASSFExistsCommand, "exists")
ASSF_COMMAND(ASSFGetCommand, "get")
ASSF_COMMAND(ASSFLaunchCommand, "launch")
ASSF_COMMAND_WITH_PARAMETERS(ASSFMakeCommand, "make", ASSF_MAKE_PARAMETERS)
ASSF_COMMAND_WITH_PARAMETERS(ASSFMoveCommand, "move", ASSF_MOVE_PARAMETERS)
ASSF_COMMAND(ASSFOpenCommand, "open")
ASSF_COMMAND_WITH_PARAMETERS(ASSFOpenLocationCommand, "openLocation",
                             ASSF_OPEN_LOCATION_PARAMETERS)
ASSF_COMMAND_WITH_PARAMETERS(ASSFPrintCommand, "print", ASSF_PRINT_PARAMETERS)
ASSF_COMMAND_WITH_PARAMETERS(ASSFQuitCommand, "quit", ASSF_QUIT_PARAMETERS)
ASSF_COMMAND(ASSFReopenCommand, "reopen")
ASSF_COMMAND(ASSFRunCommand, "run")
ASSF_COMMAND_WITH_PARAMETERS(ASSFSaveCommand, "save", ASSF_SAVE_PARAMETERS)
ASSF_COMMAND_WITH_PARAMETERS(ASSFSearchTheWebCommand, "searchTheWeb",
                             ASSF_SEARCH_THE_WEB_PARAMETERS)
ASSF_COMMAND_WITH_PARAMETERS(ASSFSetCommand, "set", ASSF_SET_PARAMETERS)
ASSF_COMMAND(ASSFShowBookmarksCommand, "showBookmarks")
ASSF_COMMAND(ASSFShowExtensionsPreferencesCommand, "showExtensionsPreferences")

// The builders on references: builder name, class, event class, event ID.
#define ASSF_COMMANDS(X)                                                        \
  X(activate, ASSFActivateCommand, "misc", "actv")                              \
  X(addReadingListItem, ASSFAddReadingListItemCommand, "sfri", "arli")          \
  X(close, ASSFCloseCommand, "core", "clos")                                    \
  X(count, ASSFCountCommand, "core", "cnte")                                    \
  X(delete_, ASSFDeleteCommand, "core", "delo")                                 \
  X(dispatchMessageToExtension, ASSFDispatchMessageToExtensionCommand, "sfri", "dste") \
  X(doJavaScript, ASSFDoJavaScriptCommand, "sfri", "dojs")                      \
  X(duplicate, ASSFDuplicateCommand, "core", "clon")                            \
  X(emailContents, ASSFEmailContentsCommand, "sfri", "mlct")                    \
  X(exists, ASSFExistsCommand, "core", "doex")                                  \
  X(get, ASSFGetCommand, "core", "getd")                                        \
  X(launch, ASSFLaunchCommand, "ascr", "noop")                                  \
  X(make, ASSFMakeCommand, "core", "crel")                                      \
  X(move, ASSFMoveCommand, "core", "move")                                      \
  X(open, ASSFOpenCommand, "aevt", "odoc")                                      \
  X(openLocation, ASSFOpenLocationCommand, "GURL", "GURL")                      \
  X(print, ASSFPrintCommand, "aevt", "pdoc")                                    \
  X(quit, ASSFQuitCommand, "aevt", "quit")                                      \
  X(reopen, ASSFReopenCommand, "aevt", "rapp")                                  \
  X(run, ASSFRunCommand, "aevt", "oapp")                                        \
  X(save, ASSFSaveCommand, "core", "save")                                      \
  X(searchTheWeb, ASSFSearchTheWebCommand, "sfri", "srch")                      \
  X(set, ASSFSetCommand, "core", "setd")                                        \
  X(showBookmarks, ASSFShowBookmarksCommand, "sfri", "opbk")                    \
  X(showExtensionsPreferences, ASSFShowExtensionsPreferencesCommand, "sfri", "ssep")
