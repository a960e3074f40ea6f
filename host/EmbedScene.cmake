# Writes the default scene's JSON into a C++ source file as one raw string literal.
file(READ ${INPUT} scene)
file(WRITE ${OUTPUT} "#include \"host/Host.h\"\n\nnamespace host {\n\nconst std::string& defaultSceneText() {\n  static const std::string text = R\"scene(${scene})scene\";\n  return text;\n}\n\n}  // namespace host\n")
