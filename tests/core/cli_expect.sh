# Sourced by the dendrix-cli end-to-end tests: a scratch folder $work, removed on exit, and
# the checks that count into $passed and $failed.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# expect NAME STATUS STDOUT STDERR -- COMMAND...
expect() {
    local name=$1 status=$2 out=$3 err=$4
    shift 5
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    if [[ $got == "$status" && $(cat "$work/out") == "$out" && $(cat "$work/err") == "$err" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL $name: status $got (want $status)"
        echo "  stdout: $(cat "$work/out")"
        echo "  stderr: $(cat "$work/err")"
    fi
}

# check NAME SHELL-CONDITION
check() {
    if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL $1"; fi
}

# The summary; the script's status is the last command's, so end with this.
summary() {
    echo "$passed passed, $failed failed"
    ((failed == 0))
}
