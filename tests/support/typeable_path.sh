# XTEST types a letter beyond ASCII by remapping a spare key: under load that letter is
# sometimes lost on the way, and Wine's keyboard does not follow the remapping at all. A test
# that types paths into a window reaches its folder by a path it can type. Sourced:
#   source typeable_path.sh; typeable_path VARIABLE
# leaves the folder named by $VARIABLE as it is when its path is printable ASCII, and otherwise
# makes VARIABLE the same folder reached through a link to its parent in a private folder
# under /tmp (its last name must be ASCII); remove_typeable_links removes those links. The
# link's path holds none of the letters i, f, c or q, nor a capital, so it completes none of
# the words the program's path tests look for.
typeable_links=()

typeable_path() {
    local -n folder=$1
    [[ -z $(LC_ALL=C tr -d '\040-\176' <<<"$folder") ]] && return 0
    local links=/tmp/pardovex-$BASHPID n=0
    until mkdir -m 700 "$links-$n" 2>/dev/null; do ((++n)); done
    typeable_links+=("$links-$n")
    ln -s "$(dirname "$folder")" "$links-$n/pasta"
    folder=$links-$n/pasta/$(basename "$folder")
}

remove_typeable_links() {
    local links
    for links in "${typeable_links[@]}"; do rm -rf "$links"; done
    typeable_links=()
}
