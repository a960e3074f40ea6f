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
  // illegal characters is done) or is empty. The URL keeps the text exactly as given.
  static std::shared_ptr<NSURL> URLWithString(std::string_view text);
  // `fileURLWithPath:isDirectory:`: percent-encoded, a trailing "/" added for a folder and the
  // path's final "/" dropped for anything else ("/" itself stays). A relative path is taken from
  // "/", the working folder of an application the system launched.
  static std::shared_ptr<NSURL> fileURLWithPath(std::string_view path, bool isDirectory);

  const std::string& absoluteString() const { return text_; }
  // The scheme as written, or nothing for a relative reference.
  const std::optional<std::string>& scheme() const { return scheme_; }
  // The percent-decoded host of a URL with an authority ("[::1]" gives "::1", letter case kept);
  // nothing when there is no authority or its host is empty.
  const std::optional<std::string>& host() const { return host_; }
  // The percent-decoded path of a file URL, without a trailing "/" ("/" itself stays); the empty
  // text when an authority has no path after it ("file://localhost", "file://"); nothing for any
  // other URL.
  const std::optional<std::string>& path() const { return path_; }
  bool isFileURL() const;

  friend bool operator==(const NSURL& a, const NSURL& b) { return a.text_ == b.text_; }

 private:
  NSURL() = default;
  // The parts are taken apart once, when the text is parsed.
  std::string text_;
  std::optional<std::string> scheme_;
  std::optional<std::string> host_;
  std::optional<std::string> path_;
};

// `stringByAddingPercentEncodingWithAllowedCharacters:`: every byte outside `allowed` (ASCII
// characters) is written as %XX with upper-case hexadecimal digits; multi-byte characters are
// written byte by byte.
std::string addingPercentEncoding(std::string_view text, std::string_view allowed);
