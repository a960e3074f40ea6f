/*
 * Prints a property list as text by switching on its type and calling itself for the items of
 * arrays and dictionaries. GoogleTest finds PrintTo by argument lookup, so it must stay in the
 * namespace of PropertyList.
 */
#include "tests/support/PropertyListPrinting.h"

#include <iomanip>

void PrintTo(const PropertyList& list, std::ostream* out) {
  switch (list.type()) {
    case PropertyList::Type::string:
      *out << std::quoted(*list.string());
      break;
    case PropertyList::Type::integer:
      *out << *list.integer();
      break;
    // 17 digits tell any two different doubles apart, and the "r" keeps the real 1 ("1r") distinct
    // from the integer 1.
    case PropertyList::Type::real:
      *out << std::setprecision(17) << *list.real() << "r";
      break;
    case PropertyList::Type::boolean:
      *out << (*list.boolean() ? "true" : "false");
      break;
    case PropertyList::Type::date:
      *out << "date(" << std::setprecision(17) << list.date()->timeIntervalSinceReferenceDate()
           << ")";
      break;
    // Only the length is shown, so different data of equal size prints alike.
    case PropertyList::Type::data:
      *out << "<" << list.data()->size() << " bytes>";
      break;
    case PropertyList::Type::array: {
      *out << "(";
      for (const auto& item : *list.array()) {
        PrintTo(item, out);
        *out << ", ";
      }
      *out << ")";
      break;
    }
    case PropertyList::Type::dictionary: {
      *out << "{";
      for (const auto& [key, item] : *list.dictionary()) {
        *out << std::quoted(key) << " = ";
        PrintTo(item, out);
        *out << "; ";
      }
      *out << "}";
      break;
    }
  }
}
