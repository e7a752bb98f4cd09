# Sourced by the tools: where the prebuilt Lua and luabind live.
if [ -z "${HOME:-}" ]; then
  HOME=$(getent passwd "$(id -u)" | cut -d: -f6)
  export HOME
fi
export TOLVANE_DEPS=${TOLVANE_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane/deps}
