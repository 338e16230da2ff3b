/*
 * Allows automation in builds with QUORBEL_AUTOMATION, before the application starts.
 */
#include "lib/run.hpp"

int main() {
#ifdef QUORBEL_AUTOMATION
  shell::gtk::allow_automation();
#endif
  return lib::app_main();
}
