#!/bin/sh
# An engine behind a wrapper, as `wine64 engine.exe` runs one: the wrapper
# starts the engine's command as its child and keeps a helper process of
# its own (as Wine keeps its preloader), which knows nothing of END.
sleep 600 &
"$@"
exit $?
