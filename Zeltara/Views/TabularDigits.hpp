#pragma once

// Equal-width ("monospaced") digits where a screen asks for them: the family "Inter Tabular",
// derived at build time from Inter with its tabular digits as the default ones, in
// share/zelt/fonts beside the program's bin/ folder. Main thread only.

#include <QFont>

namespace zeltara::look {

inline constexpr const char* tabularFamily = "Inter Tabular";

// Adds the fonts of share/zelt/fonts to the application once; whether the family is there.
bool loadTabularDigits();

// The font at the same size and weight with equal-width digits; letters are Inter's. The font
// itself when the family is missing (with a warning, once).
QFont tabularDigits(QFont font);

}  // namespace zeltara::look
