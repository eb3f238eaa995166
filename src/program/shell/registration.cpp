/*
 * Hands the carried fonts and drivers to the graphics library one by one and stops the program at
 * the first one refused, with a message on the error stream and exit code 1.
 */
#include "shell/registration.h"

#include "console/crt.h"
#include "graphics/graph_api.h"
#include "shell/carried_images.h"

namespace glimtok {
namespace {

[[noreturn]] void ReportAndStop(std::string_view name, std::string_view separator) {
  WriteLnErr();
  WriteErr(name);
  WriteErr(separator);
  WriteErr(grapherrormsg(graphresult()));
  WriteLnErr();
  Halt(1);
}

}  // namespace

// A negative result means that the image was refused. FontAbort does not return, so the fonts
// after it are not tried.
void RegisterFonts() {
  if (registerbgifont(Carried().gothic) < 0) FontAbort("Gothic");
  if (registerbgifont(Carried().sans_serif) < 0) FontAbort("SansSerif");
  if (registerbgifont(Carried().small) < 0) FontAbort("Small");
  if (registerbgifont(Carried().triplex) < 0) FontAbort("Triplex");
}

void RegisterDrivers() {
  if (registerbgidriver(Carried().att) < 0) DriverAbort("AT&T");
  if (registerbgidriver(Carried().cga) < 0) DriverAbort("CGA");
  if (registerbgidriver(Carried().egavga) < 0) DriverAbort("EGA-VGA");
  if (registerbgidriver(Carried().herc) < 0) DriverAbort("Hercules");
  if (registerbgidriver(Carried().pc3270) < 0) DriverAbort("PC-3270");
}

void FontAbort(std::string_view name) {
  ReportAndStop(name, " font : ");
}

// The separator alone tells the two reports apart: "CGA : " for a driver, "Gothic font : " for a
// font.
void DriverAbort(std::string_view name) {
  ReportAndStop(name, " : ");
}

}  // namespace glimtok
