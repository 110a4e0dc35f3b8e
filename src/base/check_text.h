// The words for a refusal's reason: a stable name that scripts compare ("encrypted")
// and a description that says what it means to the person who made the file. The
// library reports no reasons, so the DLL carries none of these texts: they are
// compiled into the check command and the tests only.
#pragma once

namespace zipgfx {

struct CheckText {
  const char* name;
  const char* description;
};

}  // namespace zipgfx
