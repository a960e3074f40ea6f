#include "platform/foundation/NSURL.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr const char* none = nullptr;

std::optional<std::string> opt(const char* text) {
  return text ? std::optional<std::string>(text) : std::nullopt;
}

TEST(NSURLTest, ParsesTextsAndFindsTheirHosts) {
  struct Case {
    const char* text;
    bool parses;
    const char* scheme;
    const char* host;
  } cases[] = {
      {"https://www.example.com/path?q=1#top", true, "https", "www.example.com"},
      {"http://EXAMPLE.com", true, "http", "EXAMPLE.com"},
      {"www.example.com/x", true, none, none},
      {"//cdn.example.com/a.png", true, none, "cdn.example.com"},
      {"http://[::1]:8080/", true, "http", "::1"},
      {"https://[2001:db8::7]/index.html", true, "https", "2001:db8::7"},
      {"http://user:secret@host.example:8443/x", true, "http", "host.example"},
      {"http://192.168.0.1/", true, "http", "192.168.0.1"},
      {"http://ex%41mple.com/", true, "http", "exAmple.com"},
      {"http://%e2%80%a6.example/", true, "http", "\u2026.example"},  // lower-case digits
      {"http://%FF.example/", true, "http", none},  // decodes to no UTF-8
      {"mailto:x@y", true, "mailto", none},
      {"x-apple.systempreferences:com.apple.preference.security?Privacy_Assistive", true,
       "x-apple.systempreferences", none},
      {"file:///Applications/Safari.app/", true, "file", none},
      {"http://", true, "http", none},
      {"http://example.com/a b", false, none, none},
      {" http://example.com", false, none, none},
      {"", false, none, none},
      {"http://example.com/…", false, none, none},
      {"http://exämple.com/", false, none, none},
      {"http://example.com/100%", false, none, none},
      {"http://example.com/%zz", false, none, none},
      {"http://example.com/[*]", false, none, none},
      {"http://[::1/", false, none, none},
      {"http://example.com/a#b#c", false, none, none},
      {"http://example.com/\n", false, none, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = NSURL::URLWithString(c.text);
    ASSERT_EQ(url != nullptr, c.parses);
    if (!url) continue;
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), opt(c.scheme));
    EXPECT_EQ(url->host(), opt(c.host));
  }
}

TEST(NSURLTest, FileURLsAreWrittenAsThePlatformWritesThem) {
  struct Case {
    const char* path;
    bool isDirectory;
    const char* text;
    const char* decodedPath;
  } cases[] = {
      {"/Applications/Safari.app", true, "file:///Applications/Safari.app/",
       "/Applications/Safari.app"},
      {"/Users/alex/My Folder", true, "file:///Users/alex/My%20Folder/", "/Users/alex/My Folder"},
      {"/Users/alex/My Folder/", true, "file:///Users/alex/My%20Folder/", "/Users/alex/My Folder"},
      {"/Users/alex/Library/Safari/favicons.db", false,
       "file:///Users/alex/Library/Safari/favicons.db", "/Users/alex/Library/Safari/favicons.db"},
      {"/tmp/100% ?#é.txt", false, "file:///tmp/100%25%20%3F%23%C3%A9.txt", "/tmp/100% ?#é.txt"},
      {"/tmp/a;b=c&d+e@f:g,h", false, "file:///tmp/a;b=c&d+e@f:g,h", "/tmp/a;b=c&d+e@f:g,h"},
      {"/Users/alex/notes.txt/", false, "file:///Users/alex/notes.txt", "/Users/alex/notes.txt"},
      {"/", true, "file:///", "/"},
      {"/", false, "file:///", "/"},
      {"Library/x", false, "file:///Library/x", "/Library/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto url = NSURL::fileURLWithPath(c.path, c.isDirectory);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->path(), opt(c.decodedPath));
    EXPECT_FALSE(url->host());
    // The text parses back to the same URL.
    auto again = NSURL::URLWithString(url->absoluteString());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *url);
  }
}

TEST(NSURLTest, OnlyFileURLsHaveAPath) {
  auto local = NSURL::URLWithString("FILE://localhost/tmp/a%2Fb");
  ASSERT_TRUE(local);
  EXPECT_TRUE(local->isFileURL());
  EXPECT_EQ(local->host(), "localhost");
  EXPECT_EQ(local->path(), "/tmp/a/b");

  auto web = NSURL::URLWithString("https://www.example.com/a/b/");
  ASSERT_TRUE(web);
  EXPECT_FALSE(web->isFileURL());
  EXPECT_FALSE(web->path());
}

TEST(NSURLTest, FileURLPathsAreReadAsThePlatformReadsThem) {
  struct Case {
    const char* text;
    const char* path;
  } cases[] = {
      {"file://localhost", ""},
      {"file://", ""},
      {"file:///", "/"},
      {"file://localhost/", "/"},
      {"file:///Users/alex/Library/", "/Users/alex/Library"},
      {"file:/tmp/x", "/tmp/x"},
      {"file:///tmp/%E2%80%a6%20x", "/tmp/\u2026 x"},
      {"file:///tmp/%C3", none},  // decodes to no UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = NSURL::URLWithString(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), opt(c.path));
  }
}

TEST(NSURLTest, PercentEncodingKeepsOnlyTheAllowedCharacters) {
  constexpr std::string_view subjectAllowed = "!*'();:@&=+$,/?%#[]_";
  struct Case {
    const char* text;
    std::string_view allowed;
    const char* encoded;
  } cases[] = {
      {"%@ %@/%@ (macOS %@) message", subjectAllowed,
       "%@%20%@/%@%20(%6D%61%63%4F%53%20%@)%20%6D%65%73%73%61%67%65"},
      {"Café 1.0", subjectAllowed, "%43%61%66%C3%A9%20%31%2E%30"},
      {"a-b_c", "abc-", "a-b%5Fc"},
      {"", subjectAllowed, ""},
      // An allowed set that names a non-ASCII byte still encodes it.
      {"é", "\xC3\xA9", "%C3%A9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(addingPercentEncoding(c.text, c.allowed), c.encoded) << c.text;
  }
}

}  // namespace
