#!/usr/bin/env bash
# Builds every libFuzzer target in the checking tree (build-sanitize, see sanitize-tree.sh) and
# runs each in turn.
#
#   scripts/fuzz.sh [SECONDS]       each target for SECONDS (default 300); what a run finds that
#                                   adds coverage is merged into the target's seed corpus in the
#                                   repository, so the corpus grows run after run
#   scripts/fuzz.sh --ci [SECONDS]  each target for SECONDS (default 30) through CTest, leaving
#                                   the repository untouched (scripts/test.sh runs this)
#
# A crash, leak, time-out or failed check stops the run with a non-zero status; libFuzzer leaves
# the input as crash-*, leak-* or timeout-* in build-sanitize/findings. Keep it as a seed once fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=grow
if [ "${1:-}" = "--ci" ]; then
    mode=ci
    shift
fi
seconds=${1:-$([ "$mode" = ci ] && echo 30 || echo 300)}
case "$seconds" in
    '' | *[!0-9]*) echo "fuzz: SECONDS must be a whole number" >&2; exit 2 ;;
esac

# name -> seed corpus, relative to the repository
declare -A corpus=(
    [fuzz_token_expiry]=tests/fuzz/corpus/fuzz_token_expiry
    [fuzz_api_answers]=tests/core/api/fuzz/corpus
    [fuzz_hub_frames]=tests/fuzz/corpus/fuzz_hub_frames
    [fuzz_deep_link]=tests/fuzz/corpus/fuzz_deep_link
    [fuzz_handoff_message]=tests/fuzz/corpus/fuzz_handoff_message
    [fuzz_http_request]=tests/fuzz/corpus/fuzz_http_request
    [fuzz_multipart_form]=tests/fuzz/corpus/fuzz_multipart_form
    [fuzz_upload_form]=tests/fuzz/corpus/fuzz_upload_form
    [fuzz_message_content]=tests/fuzz/corpus/fuzz_message_content
)
targets=(fuzz_token_expiry fuzz_api_answers fuzz_hub_frames fuzz_deep_link fuzz_handoff_message
    fuzz_http_request fuzz_multipart_form fuzz_upload_form fuzz_message_content)

build=build-sanitize
bash scripts/sanitize-tree.sh "${targets[@]}"
# The test length is a cache value: set it on every run.
cmake -S . -B "$build" -DCORVANE_FUZZ_SECONDS="$seconds" >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ "$mode" = ci ]; then
    # Every target must have run: a missing one is a failure, not a pass.
    ran=$(cd "$build" && ctest -N -L '^fuzz$' | grep -c 'Test *#' || true)
    if [ "$ran" -ne "${#targets[@]}" ]; then
        echo "fuzz: CTest knows $ran fuzz targets, expected ${#targets[@]}" >&2
        exit 1
    fi
    (cd "$build" && ctest --output-on-failure --parallel "$(nproc)" -L '^fuzz$')
    exit 0
fi

findings="$build/findings"
mkdir -p "$findings"
for target in "${targets[@]}"; do
    binary=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
    seeds="$root/${corpus[$target]}"
    scratch="$build/grow/$target"
    mkdir -p "$scratch" "$seeds"
    echo "fuzz: $target for ${seconds}s"
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$findings/$target-" "$scratch" "$seeds"
    # Only inputs that reach new code join the seeds.
    "$binary" -merge=1 "$seeds" "$scratch" 2>&1 | tail -n 1
done
echo "fuzz: every target ran ${seconds}s without a finding"
