/*
 * Expands one list of terms three ways: into a compile-time table of name, type and code, into an
 * enumeration whose values are the table's indexes, and into the public accessors. An accessor and
 * a lookup by code both end in constantInSlot, which fills a process-wide array on demand, so both
 * hand out the same object for a slot.
 */
#include "bridges/ASSFGlue/ASSFConstantGlue.h"

#include <array>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/ProcessWide.h"

namespace {

struct ConstantEntry {
  std::string_view name;
  DescType type;
  FourCharCode code;
};

#define ASSF_CONSTANT_ENTRY(name, type, code) {#name, type, fourCharCode(code)},
constexpr ConstantEntry constants[] = {ASSF_CONSTANTS(ASSF_CONSTANT_ENTRY)};
#undef ASSF_CONSTANT_ENTRY

enum class Slot : std::size_t {
#define ASSF_CONSTANT_SLOT(name, type, code) name,
  ASSF_CONSTANTS(ASSF_CONSTANT_SLOT)
#undef ASSF_CONSTANT_SLOT
};

constexpr std::size_t constantCount = std::size(constants);
// A row added to or taken from the list stops the build here until the number is changed with it.
static_assert(constantCount == 181);

struct ConstantSlotsTag;
using ConstantSlots = std::array<std::shared_ptr<ASSFConstant>, constantCount>;

std::shared_ptr<ASSFConstant> constantInSlot(Slot slot) {
  auto& slots = processWide<ConstantSlotsTag>([] { return ConstantSlots{}; });
  auto index = static_cast<std::size_t>(slot);
  if (!slots[index]) {
    const auto& entry = constants[index];
    slots[index] = ASConstant::constantWithName<ASSFConstant>(std::string(entry.name),
                                                              entry.type, entry.code);
  }
  return slots[index];
}

}  // namespace

#define ASSF_DEFINE_CONSTANT(name, type, code) \
  std::shared_ptr<ASSFConstant> ASSFConstant::name() { return constantInSlot(Slot::name); }
ASSF_CONSTANTS(ASSF_DEFINE_CONSTANT)
#undef ASSF_DEFINE_CONSTANT

std::shared_ptr<ASConstant> ASSFConstant::constantWithCode(FourCharCode code) {
  static const auto slotsByCode = [] {
    std::unordered_map<FourCharCode, Slot> map;
    for (std::size_t i = 0; i < constantCount; ++i) {
      // "vers" answers with `version_`; `version` is reached by its accessor only.
      if (constants[i].name == "version") continue;
      // emplace keeps the first slot of a code, so a later row with the same code would be
      // reachable by its accessor only.
      map.emplace(constants[i].code, static_cast<Slot>(i));
    }
    return map;
  }();
  auto it = slotsByCode.find(code);
  if (it == slotsByCode.end()) return ASConstant::constantWithCode(code);
  return constantInSlot(it->second);
}
