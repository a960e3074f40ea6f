/*
 * Leaves the value as nothing for a null URL; url and object return null when another kind is
 * held.
 */
#include "platform/applevents/ASValue.h"

ASValue::ASValue(std::shared_ptr<NSURL> url) {
  if (url) value_ = std::move(url);
}

std::shared_ptr<NSURL> ASValue::url() const {
  auto* url = std::get_if<std::shared_ptr<NSURL>>(&value_);
  return url ? *url : nullptr;
}

id ASValue::object() const {
  auto* object = std::get_if<id>(&value_);
  return object ? *object : nullptr;
}
