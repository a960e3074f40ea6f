#pragma once
// URLs as NSURL handles them: parsing an RFC 3986 reference (nothing for text that is none, and
// for the empty text), the host of a URL with an authority, the absolute text, file URLs.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class NSURL {
 public:
  // `NSURL(string:)`: nothing when the text is no valid URI reference (no percent-encoding of
  // illegal characters is done) or is empty.
  static std::shared_ptr<NSURL> URLWithString(std::string_view text);
  // `fileURLWithPath:isDirectory:`: percent-encoded, a trailing "/" for a folder.
  static std::shared_ptr<NSURL> fileURLWithPath(std::string_view path, bool isDirectory);

  const std::string& absoluteString() const { return text_; }
  std::optional<std::string> scheme() const;
  // The host of a URL with an authority ("[::1]" gives "::1"); nothing when there is none.
  std::optional<std::string> host() const;
  // The percent-decoded path of a file URL.
  std::optional<std::string> path() const;
  bool isFileURL() const;

  friend bool operator==(const NSURL& a, const NSURL& b) { return a.text_ == b.text_; }

 private:
  explicit NSURL(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// `stringByAddingPercentEncodingWithAllowedCharacters:`: every byte outside `allowed` (ASCII
// characters) is written as %XX.
std::string addingPercentEncoding(std::string_view text, std::string_view allowed);
