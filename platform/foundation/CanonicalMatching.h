#pragma once
// Matching canonically equivalent text, as "contains" and "begins with" do on the platform:
// "e\u0301" matches "\u00e9". Both texts are compared in NFC, and a match must begin and end
// between two user-perceived characters of the searched text, so it never takes half of one
// ("e" is not in "\u00e9", a flag is not in two flags that straddle it).

#include <string>
#include <string_view>

// The empty part is contained in no text.
bool canonicallyContains(std::string_view text, std::string_view part);
// The empty prefix begins every text.
bool canonicallyHasPrefix(std::string_view text, std::string_view prefix);

// The form both tests above compare in (NFC); the text as it is when it cannot be normalised.
std::string canonicalForm(std::string_view text);
// `canonicallyContains` for texts already in `canonicalForm`, for callers that search the same
// texts many times and normalise each once.
bool canonicalFormContains(std::string_view searched, std::string_view wanted);
