#pragma once
// The class of the object a pointer holds. Dereferencing a smart pointer inside typeid is a call
// that clang warns about; going through a reference keeps the check quiet and the same.

#include <typeinfo>

namespace testing_support {

template <class Pointer>
const std::type_info& dynamicType(const Pointer& pointer) {
  const auto& object = *pointer;
  return typeid(object);
}

}  // namespace testing_support
