# Sourced by run.sh and test.sh. take_jobs NAME ARGS...: takes "-j N" or "-jN" from the front of
# ARGS (else JOBS=N from the environment) into `jobs`, at most and by default one per core, and
# leaves the other arguments in the array `args`. A count that is no whole number from 1 on ends the
# script with status 2, naming NAME.
take_jobs() {
    local name="$1"
    shift
    local cores
    cores="$(nproc)"
    jobs="${JOBS:-$cores}"
    case "${1:-}" in
        -j)
            if [ $# -lt 2 ]; then
                echo "$name: -j needs a number" >&2
                exit 2
            fi
            jobs="$2"
            shift 2
            ;;
        -j*)
            jobs="${1#-j}"
            shift
            ;;
    esac
    if ! [[ "$jobs" =~ ^[0-9]+$ ]] || [ "$((10#$jobs))" -lt 1 ]; then
        echo "$name: the number of jobs must be a whole number from 1 on, not '$jobs'" >&2
        exit 2
    fi
    jobs="$((10#$jobs))"
    [ "$jobs" -gt "$cores" ] && jobs="$cores"
    args=("$@")
}
