// Preloaded into the real binary by the start tests: notes each C++ locale and each setup of
// the standard streams the process builds, one line per call in VXQ_LOCALE_LOG ("locale",
// "ios_init"), and then builds it as the library would. Locales and streams are what pull
// most of the C++ runtime's pages in, so the full-screen start must build none before the
// menu.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void Note(const char* what) {
  const char* log = getenv("VXQ_LOCALE_LOG");
  if (!log) return;
  int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)!write(fd, what, strlen(what));
  close(fd);
}

typedef void (*Constructor)(void*);

static void Forward(const char* symbol, void* self) {
  Constructor real = (Constructor)dlsym(RTLD_NEXT, symbol);
  if (real) real(self);
}

// std::locale::locale() and std::ios_base::Init::Init(), both constructor variants.
void _ZNSt6localeC1Ev(void* self) {
  Note("locale\n");
  Forward("_ZNSt6localeC1Ev", self);
}
void _ZNSt6localeC2Ev(void* self) {
  Note("locale\n");
  Forward("_ZNSt6localeC2Ev", self);
}
void _ZNSt8ios_base4InitC1Ev(void* self) {
  Note("ios_init\n");
  Forward("_ZNSt8ios_base4InitC1Ev", self);
}
void _ZNSt8ios_base4InitC2Ev(void* self) {
  Note("ios_init\n");
  Forward("_ZNSt8ios_base4InitC2Ev", self);
}
