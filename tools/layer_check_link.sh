#!/bin/sh
# Links one module's layer check; when the link fails, says what that
# means, since the linker only names the symbols it could not find.
# Usage: layer_check_link.sh MODULE LINK-COMMAND...
module=$1
shift
"$@" && exit 0
status=$?
cat >&2 <<MESSAGE
layer check: $module, or a module it stands on, calls something that no
module at or below it defines (the linker's lines above name the call and
the archive it is in). A room may call only the rooms below it (HACKING.md,
"The layer rule"): move the call, or the function, down. Add a library to
a module's LINKS in CMakeLists.txt only when the function lives below it.
MESSAGE
exit $status
