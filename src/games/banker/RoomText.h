// The text table and the wall clock as the betting rooms read them: a text by key, a text whose
// format takes one int (the number alone when the format takes something else), and now.
//
//   using banker::roomtext::fmtInt;
//   setText(label, fmtInt("banker_rank", rank));
#pragma once

#include <ctime>
#include <string>

namespace banker::roomtext {

const char* text(const char* key);
std::string fmtInt(const char* key, int v);
time_t now();

}  // namespace banker::roomtext
