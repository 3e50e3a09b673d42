#pragma once

#include <string>
#include <string_view>

#include "platform/app.hpp"

// The game's texts as the player reads them: written in English where they are used, looked up in
// the run's catalogue when shown. tools/po-update extracts every text marked below.

// Marks a text kept in a table for translation where it is shown.
#define N_(text) text
// Marks a text read in a context of its own (as the fonts are, in "font").
#define NC_(context, text) text

namespace quilbo {

// The catalogue domain: po/quilbo.pot, LOCALEDIR/LANG/LC_MESSAGES/quilbo.mo.
inline constexpr const char* textDomain = "quilbo";

// `msgid` in the run's language.
std::string tr(platform::App& app, std::string_view msgid);
// The form for `n` in the run's language, with "{0}" replaced by n: the translation places the number.
std::string trn(platform::App& app, const char* singular, const char* plural, long long n);

// The font file the run's language draws `font`'s texts in: `font` itself, or the one its
// translation in the context "font" names where `font` lacks the language's letters. A name that is
// no plain font file in the asset folder is not taken.
std::string fontFor(platform::App& app, const char* font);

}  // namespace quilbo
