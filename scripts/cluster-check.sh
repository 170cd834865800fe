#!/usr/bin/env bash
# Runs the README's batch recipes on real machinery, all on this machine: the
# Slurm job array under a slurmctld and slurmd of its own (with their own
# munged), and the GNU parallel recipe over ssh to an sshd of its own. The job
# array runs once through, then from scratch again with one task cancelled
# mid-run and the same script submitted again to finish it. Each time every
# task must end COMPLETED, the manifests together must list every frame that
# --fps 1 selects from each video exactly once (worked out from ffprobe's
# frame times, not by strovane-cli), and each picture must be whole. Needs
# root; installs the packages it lacks; leaves the machine's own munge, Slurm
# and ssh setup alone, and stops every daemon it started however it ends.
#
#   scripts/cluster-check.sh [BUILD_DIR]   strovane-cli from BUILD_DIR/bin;
#                                          without one, builds it in build/
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
started=$SECONDS
source scripts/cluster-lib.sh

[[ $(id -u) == 0 ]] || fail "run as root: the daemons run as root and missing packages are installed"

# The scheduler, its authentication, the ssh server; parallel and the ffmpeg
# tools come with scripts/deps.sh.
packages=(slurm-wlm munge openssh-server openssh-client parallel ffmpeg imagemagick iproute2)
missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  apt-get update -qq
  # Installing starts no service where policy-rc.d forbids it (containers);
  # elsewhere the packages' own daemons may start on their default setup,
  # which this check does not use.
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if (($# == 0)); then
  source scripts/compiler-cache.sh
  [[ -f build/CMakeCache.txt ]] ||
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${COMPILER_CACHE[@]}" -DSTROVANE_WERROR=ON
  cmake --build build --target strovane-cli
  BUILD_DIR=build
else
  BUILD_DIR=$1
fi
BIN=$(cd "$BUILD_DIR" && pwd)/bin
[[ -x $BIN/strovane-cli ]] || fail "$BUILD_DIR/bin/strovane-cli: not there; build it first"
export PATH=$BIN:$PATH

# The daemons' keys, sockets, configuration, state and logs. Not under /tmp:
# sshd refuses a key file below a folder others can write to, sticky or not.
# Others may pass through it (munged wants its socket reachable by every
# user) but not list it.
RUN=$(mktemp -d /run/strovane-cluster.XXXXXX)
chmod 711 "$RUN"
# The videos and the pictures.
WORK=$(mktemp -d -t strovane-cluster-work.XXXXXX)
trap cleanUp EXIT
trap 'exit 130' INT TERM
# A command that fails unchecked says where.
set -E
trap 'echo "FAILED: $0 line $LINENO: $BASH_COMMAND" >&2' ERR

readme_block() { # MARKER: the README's text between <!-- MARKER --> and the next <!-- end -->
  awk -v start="<!-- $1 -->" '$0 == start { on = 1; next } /<!-- end -->/ { on = 0 } on' README.md |
    sed 's/^    //' | sed '/./,$!d'
}
job_script=$(readme_block "slurm job array")
[[ $job_script == *"#SBATCH --array"* ]] || fail "no job array between <!-- slurm job array --> and <!-- end --> in README.md"
parallel_recipe=$(readme_block "parallel recipe")
[[ $parallel_recipe == *"parallel "* ]] || fail "no recipe between <!-- parallel recipe --> and <!-- end --> in README.md"

startMunge
startSlurm
startSsh

echo "Making 12 videos"
makeVideos "$WORK/videos"

# The job array as the README has it, but for two things this one node
# cannot give: 4 tasks instead of 16 (enough to split 12 videos), and no more
# CPUs a task than the node has (the script asks 4; sbatch refuses a request
# no node can meet).
cpus=$(($(nproc) < 4 ? $(nproc) : 4))
sbatch_args=(--parsable --array=1-4 --cpus-per-task="$cpus")
tasks=4

newBatch() { # NAME: a folder holding the videos and the list, nothing else
  local dir=$WORK/$1
  mkdir "$dir"
  ln -s "$WORK/videos" "$dir/videos"
  cp "$WORK/videos.txt" "$dir/videos.txt"
  printf '%s\n' "$job_script" >"$dir/pictures.sh"
  echo "$dir"
}

echo "Slurm: the job array through"
dir=$(newBatch slurm)
job=$(cd "$dir" && sbatch "${sbatch_args[@]}" pictures.sh)
waitForJob "$job" 900
expectTaskStates "$job" "$tasks" COMPLETED
checkPictures "$dir" "$WORK/expected.txt" "$dir"/pictures/manifest-{1..4}.csv
echo "  job $job: $tasks tasks COMPLETED; $(wc -l <"$WORK/expected.txt") pictures, each listed once and whole"

echo "Slurm: task 2 cancelled mid-run, the job submitted again"
dir=$(newBatch slurm-cancelled)
job=$(cd "$dir" && sbatch "${sbatch_args[@]}" pictures.sh)
# Task 2 takes the three long videos (lines 4 to 6 of the list); it is
# cancelled once its first picture is there.
first=$(sed -n 4p "$WORK/videos.txt")
first=${first##*/}
hasPicture() { compgen -G "$1/*.bmp" >/dev/null; }
waitFor 900 "picture from task 2" hasPicture "$dir/pictures/${first%.*}"
# A task that ended first is no error here: the states below say so.
scancel "${job}_2" || true
waitForJob "$job" 300
expectTaskStates "$job" "$tasks" COMPLETED CANCELLED COMPLETED COMPLETED
shard2=$(sed -n 4,6p "$WORK/videos.txt" | sed 's#.*/##; s#\.[^.]*$##')
before=$(cd "$dir/pictures" && for v in $shard2; do if [[ -d $v ]]; then find "$v" -name '*.bmp'; fi; done | sort)
wanted=$(sed -n 4,6p "$WORK/videos.txt" | grep -cFf - "$WORK/expected.txt" || true)
(($(grep -c . <<<"$before") < wanted)) ||
  fail "task 2 had written all its pictures before it was cancelled: make its videos longer"
# Cancelled, the task stopped as on Ctrl-C: its manifest lists the pictures
# it wrote, no more and no fewer.
[[ -f $dir/pictures/manifest-2.csv ]] || fail "the cancelled task left no manifest"
[[ $(tail -n +2 "$dir/pictures/manifest-2.csv" | cut -d, -f2 | sed 's#^pictures/##' | sort) == "$before" ]] ||
  fail "the cancelled task's manifest does not list the pictures it wrote: $(cat "$dir/pictures/manifest-2.csv")"
(cd "$dir/pictures" && xargs -r stat -c '%n %i %Y %s' <<<"$before") >"$WORK/before.txt"
job2=$(cd "$dir" && sbatch "${sbatch_args[@]}" pictures.sh)
waitForJob "$job2" 900
expectTaskStates "$job2" "$tasks" COMPLETED
checkPictures "$dir" "$WORK/expected.txt" "$dir"/pictures/manifest-{1..4}.csv
# --skip-existing kept what the cancelled task had written: the same files.
(cd "$dir/pictures" && xargs -r stat -c '%n %i %Y %s' <<<"$before") | cmp -s - "$WORK/before.txt" ||
  fail "pictures the cancelled task had written were written again: $(
    cd "$dir/pictures" && xargs -r stat -c '%n %i %Y %s' <<<"$before" | diff "$WORK/before.txt" - | head)"
echo "  job $job: task 2 CANCELLED after $(grep -c . <<<"$before") of its $wanted pictures;" \
  "its manifest listing them; job $job2: $tasks tasks COMPLETED, the $(grep -c . <<<"$before") kept; every picture listed once and whole"

echo "GNU parallel: the recipe over ssh to render1, render2 and render3"
dir=$WORK/parallel
mkdir "$dir"
ln -s "$WORK/videos" "$dir/videos"
# HOSTS unset: the recipe's own three names, which the ssh configuration
# sends to this machine's sshd.
logins_before=$(grep -c '^Accepted publickey' "$RUN/ssh/sshd.log" || true)
(cd "$dir" && env -u HOSTS PARALLEL_SSH="ssh -F $RUN/ssh/config" bash -euo pipefail -c "$parallel_recipe") ||
  fail "the parallel recipe failed"
logins=$(($(grep -c '^Accepted publickey' "$RUN/ssh/sshd.log" || true) - logins_before))
((logins >= 3)) || fail "sshd accepted $logins logins, not one a shard: $(cat "$RUN/ssh/sshd.log")"
# The recipe lists the .mp4 videos alone.
grep -Ff <(sed -n '/\.mp4$/p' "$WORK/videos.txt") "$WORK/expected.txt" >"$WORK/expected-mp4.txt"
checkPictures "$dir" "$WORK/expected-mp4.txt" "$dir"/pictures/manifest-{1,2,3}.csv
echo "  3 shards over $logins ssh logins: $(wc -l <"$WORK/expected-mp4.txt") pictures of" \
  "$(grep -c '\.mp4$' "$WORK/videos.txt") videos, each listed once and whole"

echo "cluster check passed in $((SECONDS - started)) s"
