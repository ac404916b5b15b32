# Sourced by the scripts that run Windows programs under Wine: sets wine_loader and wine_server
# to Wine's program loader and its server. Debian's wine64 package (what
# scripts/install-deps.sh --windows installs) puts neither on PATH: it installs them as
# /usr/lib/wine/wine64 and /usr/lib/wine/wineserver64, and the `wine` and `wineserver` commands
# come from the `wine` package, which a fresh machine lacks. Each is found by that path first,
# else as a command on PATH; a machine with neither gets a message, not "command not found"
# halfway through a phase.
wine_loader=
wine_server=
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine_loader=$candidate; break; fi
done
for candidate in /usr/lib/wine/wineserver64 "$(command -v wineserver || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine_server=$candidate; break; fi
done
if [ -z "$wine_loader" ] || [ -z "$wine_server" ]; then
  echo "Wine is not installed (scripts/install-deps.sh --windows installs it)" >&2
  return 2 2>/dev/null || exit 2
fi
