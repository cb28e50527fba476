// The desktop face: a GTK window hosting the page in a WebKit web view.
#include <iostream>

#include "app/faces.h"

int plixa::run_desktop_face(int, char**) {
  std::cerr << "The desktop window is not built yet; use `plixa-erp serve`.\n";
  return 1;
}
