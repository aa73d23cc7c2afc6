// Leaks LeakSanitizer finds in libraries we cannot fix; linked into every
// test program so that sanitizer builds check everything else.
extern "C" const char* __lsan_default_suppressions() {
  return
      // Cal3D 0.11's XML animation reader deletes a half-read animation
      // without its tracks when the file turns out to be broken.
      "leak:CalLoader::loadXmlCoreAnimation\n";
}
