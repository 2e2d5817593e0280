# Writes the built-in preset table (a .cpp) from the preset files, byte for byte.
# Run with cmake -P: PRESET_DIR (folder of the files), PRESET_NAMES (names in table order,
# separated by "|"; each is the name of its file), OUTPUT (the .cpp to write).
string(REPLACE "|" ";" names "${PRESET_NAMES}")
set(texts "")
set(rows "")
set(index 0)
foreach(name IN LISTS names)
  set(file "${PRESET_DIR}/${name}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "Built-in preset file missing: ${file}")
  endif()
  file(READ "${file}" hex HEX)
  # Every byte as a \x escape: the text survives whatever characters it holds.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  # One source line a preset line: a break after every line feed.
  string(REPLACE "\\x0a" "\\x0a\"\n    \"" escaped "${escaped}")
  string(APPEND texts "// ${name}\nconstexpr char kText${index}[] =\n    \"${escaped}\";\n\n")
  string(APPEND rows "    {\"${name}\", kText${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(content "// Generated from data/presets by engine/EmbedPresets.cmake; do not edit.
#include \"engine/BuiltinPresets.h\"

namespace vek {

namespace {

${texts}constexpr TOptionsPreset kPresets[] = {
${rows}};

} // namespace

std::span<const TOptionsPreset> BuiltinPresets() { return kPresets; }

} // namespace vek
")
file(WRITE "${OUTPUT}" "${content}")
