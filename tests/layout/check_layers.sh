#!/usr/bin/env bash
# Fails when an include points the wrong way along app/ui -> app/core -> components -> engine
# -> media -> platform (and cli -> app/core) or between app/ui's own folders, when a Qt header
# appears below app/ui, or when two source files of the tree share a file name.
# Usage: check_layers.sh SOURCE_DIR
set -u
cd "${1:?usage: check_layers.sh SOURCE_DIR}" || exit 2
failed=0

# forbid WHAT INCLUDED-PATTERN FOLDER...: no #include of the pattern in the folders.
forbid() {
  local what=$1 pattern=$2
  shift 2
  local hits
  hits=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.c' --include='*.cc' --include='*.cpp' \
    "^[[:space:]]*#[[:space:]]*include[[:space:]]*${pattern}" "$@" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "$what:"
    echo "$hits" | sed 's/^/  /'
    failed=1
  fi
}

forbid "Qt header below app/ui" '<Q' platform media engine components app/core cli
forbid "app/ or cli/ header below app/core" '[<"](app|cli)/' platform media engine components
forbid "app/ui or cli/ header in app/core" '[<"](app/ui|cli)/' app/core
forbid "app/ui header in cli" '[<"]app/ui/' cli
forbid "media, engine or components header in platform" '[<"](media|engine|components)/' platform
forbid "engine or components header in media" '[<"](engine|components)/' media
forbid "components header in engine" '[<"]components/' engine

# Inside app/ui, one way too: the program's start (GuiMain.cpp, TProgramStart.*) -> mainwindow
# -> dialogs -> widgets -> bridge -> skin -> start (the application object, its error handler
# and guard, the display check).
ui=app/ui
forbid "app/ui program start header in an app/ui folder" '[<"]app/ui/[^/]+\.h' \
  $ui/mainwindow $ui/dialogs $ui/widgets $ui/bridge $ui/skin $ui/start
forbid "mainwindow header below it in app/ui" '[<"]app/ui/mainwindow/' \
  $ui/dialogs $ui/widgets $ui/bridge $ui/skin $ui/start
forbid "dialogs header below it in app/ui" '[<"]app/ui/dialogs/' $ui/widgets $ui/bridge $ui/skin $ui/start
forbid "widgets header below it in app/ui" '[<"]app/ui/widgets/' $ui/bridge $ui/skin $ui/start
forbid "bridge header below it in app/ui" '[<"]app/ui/bridge/' $ui/skin $ui/start
forbid "skin header below it in app/ui" '[<"]app/ui/skin/' $ui/start

# Source files by name, build folders left out.
names=$(find . \( -name .git -o -name build -o -name 'build-*' \) -prune -o -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) -print)
shared=$(printf '%s\n' "$names" | sed 's|.*/||' | sort | uniq -d)
if [ -n "$shared" ]; then
  echo "source files sharing a name:"
  for name in $shared; do
    printf '%s\n' "$names" | grep "/$name\$" | sed 's/^/  /'
  done
  failed=1
fi

[ "$failed" -eq 0 ] && echo "layers point one way; no two source files share a name"
exit "$failed"
