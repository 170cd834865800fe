# shellcheck shell=bash
# Sourced by cluster-check.sh: the daemons it starts and stops, the videos it
# makes, and what it checks of a batch's pictures. Uses RUN (the daemons'
# folder) and WORK (the videos and pictures), which the caller makes.

# When the check began, for the time it reports.
started=${started:-$SECONDS}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Every daemon started here runs niced, and so does all it starts (the job
# tasks, the ssh sessions): the machine is shared.
daemon() { nice -n 10 "$@"; }

# The daemons started, newest last, each by its pid file.
pid_files=()

# Stops the jobs, then each daemon started (newest first), then removes both
# folders; on any exit.
cleanUp() {
  local status=$?
  if [[ -n ${SLURM_CONF:-} ]] && [[ -f $RUN/slurmctld.pid ]]; then
    scancel --quiet --full --signal=KILL --user=root 2>/dev/null || true
    local _
    for _ in $(seq 50); do
      [[ -z $(squeue -h -o %i 2>/dev/null) ]] && break
      sleep 0.2
    done
  fi
  local i pid
  for ((i = ${#pid_files[@]} - 1; i >= 0; i--)); do
    pid=$(cat "${pid_files[i]}" 2>/dev/null || true)
    [[ $pid =~ ^[0-9]+$ ]] || continue
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
  if [[ -n ${made_privsep_dir:-} ]]; then rmdir /run/sshd 2>/dev/null || true; fi
  rm -rf "$RUN" "$WORK"
  echo "stopped ${#pid_files[@]} daemons and removed the check's folders; $((SECONDS - started)) s in all"
  exit "$status"
}

# The daemons' logs, for a message that says they failed.
showLogs() {
  local log
  for log in "$RUN"/*.log "$RUN"/ssh/*.log; do
    [[ -f $log ]] || continue
    echo "--- $log" >&2
    tail -n 20 "$log" >&2
  done
}

# Runs the command until it succeeds, at most SECONDS seconds.
waitFor() { # SECONDS WHAT COMMAND...
  local limit=$1 what=$2 start=$SECONDS
  shift 2
  until "$@"; do
    if ((SECONDS - start > limit)); then
      showLogs
      fail "no $what within $limit s"
    fi
    sleep 0.2
  done
}

# A TCP port nothing listens on, nor taken by an earlier call.
taken_ports=" "
freePort() {
  local listening port
  listening=" $(ss -Hltn | awk '{ sub(/.*:/, "", $4); printf "%s ", $4 }')"
  while :; do
    port=$((20000 + RANDOM % 40000))
    [[ $listening$taken_ports != *" $port "* ]] && break
  done
  taken_ports+="$port "
  echo "$port"
}

startMunge() {
  mungekey --create --keyfile="$RUN/munge.key"
  daemon munged --key-file="$RUN/munge.key" --socket="$RUN/munge.socket" --log-file="$RUN/munged.log" \
    --pid-file="$RUN/munged.pid" --seed-file="$RUN/munged.seed" || {
    showLogs
    fail "munged did not start"
  }
  pid_files+=("$RUN/munged.pid")
  munge --socket="$RUN/munge.socket" --no-input | unmunge --socket="$RUN/munge.socket" >/dev/null ||
    fail "munged does not answer on $RUN/munge.socket"
}

# One node, this machine, as big as it is. Plugins that need neither systemd
# nor cgroups, which a container may lack. No accounting daemon: sacct needs
# one (and a database); the completion log records each task's end instead.
startSlurm() {
  local host
  host=$(hostname -s)
  mkdir "$RUN/state" "$RUN/spool"
  cat >"$RUN/slurm.conf" <<EOF
ClusterName=strovane-check
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$(freePort)
SlurmdPort=$(freePort)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$RUN/munge.socket
CredType=cred/munge
StateSaveLocation=$RUN/state
SlurmdSpoolDir=$RUN/spool
SlurmctldPidFile=$RUN/slurmctld.pid
SlurmdPidFile=$RUN/slurmd.pid
SlurmctldLogFile=$RUN/slurmctld.log
SlurmdLogFile=$RUN/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$RUN/jobcomp.txt
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
SwitchType=switch/none
ReturnToService=2
KillWait=10
NodeName=strovane NodeHostname=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=batch Nodes=strovane Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$RUN/slurm.conf
  daemon slurmctld || {
    showLogs
    fail "slurmctld did not start"
  }
  pid_files+=("$RUN/slurmctld.pid")
  daemon slurmd -N strovane || {
    showLogs
    fail "slurmd did not start"
  }
  pid_files+=("$RUN/slurmd.pid")
  waitFor 60 "idle Slurm node" nodeIdle
}

nodeIdle() { [[ $(sinfo -h -n strovane -o %t 2>/dev/null) == idle ]]; }

# sshd on 127.0.0.1 with a host key and one user key of its own, root by key
# alone; the sessions find strovane-cli on PATH as a machine with the package
# installed would. render1, render2 and render3 (the recipe's own names) all
# reach it, each checked against the host key.
startSsh() {
  local port
  port=$(freePort)
  mkdir -m 700 "$RUN/ssh"
  ssh-keygen -q -t ed25519 -N '' -C strovane-check-host -f "$RUN/ssh/host_key"
  ssh-keygen -q -t ed25519 -N '' -C strovane-check-user -f "$RUN/ssh/user_key"
  cp "$RUN/ssh/user_key.pub" "$RUN/ssh/authorized_keys"
  cat >"$RUN/ssh/sshd_config" <<EOF
ListenAddress 127.0.0.1:$port
HostKey $RUN/ssh/host_key
PidFile $RUN/ssh/sshd.pid
AuthorizedKeysFile $RUN/ssh/authorized_keys
AllowUsers root
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
X11Forwarding no
AllowTcpForwarding no
AllowAgentForwarding no
SetEnv "PATH=$BIN:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
EOF
  echo "[127.0.0.1]:$port $(cat "$RUN/ssh/host_key.pub")" >"$RUN/ssh/known_hosts"
  cat >"$RUN/ssh/config" <<EOF
Host render1 render2 render3
  HostName 127.0.0.1
  Port $port
  User root
  IdentityFile $RUN/ssh/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $RUN/ssh/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
EOF
  # sshd's privilege separation needs this folder, made by its service.
  if [[ ! -d /run/sshd ]]; then
    mkdir -m 755 /run/sshd
    made_privsep_dir=1
  fi
  daemon /usr/sbin/sshd -f "$RUN/ssh/sshd_config" -E "$RUN/ssh/sshd.log" || {
    showLogs
    fail "sshd did not start"
  }
  pid_files+=("$RUN/ssh/sshd.pid")
  waitFor 30 "answer from sshd" ssh -F "$RUN/ssh/config" render1 true
}

# "VIDEO,N" for each frame N (from 1, in the order shown) that --fps 1
# selects: the frame on screen at each whole second from the first frame's
# time, once however many seconds it covers. From the packets' times, which
# ffprobe reads without decoding; in microseconds, whole numbers.
expectedFrames() { # VIDEO
  ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,duration_time -of csv=p=0 "$1" |
    awk -F, -v video="$1" '
      $1 == "N/A" { print video ": a packet without a time" > "/dev/stderr"; exit 1 }
      { t[++n] = int($1 * 1e6 + 0.5); d = $2 == "N/A" ? 0 : int($2 * 1e6 + 0.5)
        if (n == 1 || t[n] + d > end) end = t[n] + d }
      END {
        # Sorted by time: a stream with B-frames stores them out of order.
        for (i = 2; i <= n; i++) for (j = i; j > 1 && t[j - 1] > t[j]; j--) { x = t[j]; t[j] = t[j - 1]; t[j - 1] = x }
        for (i = 1; i <= n; i++) {
          from = t[i] - t[1]; until = (i < n ? t[i + 1] : end) - t[1]
          k = int((from + 999999) / 1000000)
          if (k * 1000000 < until) print video "," i
        }
      }'
}

# Twelve short videos of 160x120 in five containers and five codecs, at
# three frame rates; the three listed 4th to 6th are long (ten minutes, the
# same ten seconds over and over, copied without encoding again), so that the
# task given them is still running when it is cancelled. Writes
# $WORK/videos.txt (paths as under the batch folders) and, for each video,
# the frames --fps 1 selects into $WORK/expected.txt.
makeVideos() { # FOLDER
  local dir=$1 src=testsrc2=size=160x120
  mkdir -p "$dir"
  ff() { nice -n 10 ffmpeg -nostdin -hide_banner -loglevel error -threads 1 "$@"; }
  ff -f lavfi -i "$src:rate=25:duration=4" -c:v libx264 -pix_fmt yuv420p "$dir/v01.mp4"
  ff -f lavfi -i "$src:rate=25:duration=3.5" -c:v libx264 -pix_fmt yuv420p "$dir/v02.mp4"
  ff -f lavfi -i "$src:rate=25:duration=3" -c:v libvpx-vp9 -deadline realtime -cpu-used 8 "$dir/v03.mkv"
  ff -f lavfi -i "$src:rate=25:duration=10" -c:v libx264 -pix_fmt yuv420p "$WORK/clip.mp4"
  local long
  for long in v04 v05 v06; do
    ff -stream_loop 59 -i "$WORK/clip.mp4" -c copy "$dir/$long.mkv"
  done
  rm "$WORK/clip.mp4"
  ff -f lavfi -i "$src:rate=25:duration=3" -c:v libvpx -deadline realtime -cpu-used 8 "$dir/v07.webm"
  ff -f lavfi -i "$src:rate=25:duration=3" -c:v mpeg4 "$dir/v08.avi"
  ff -f lavfi -i "$src:rate=25:duration=3" -c:v mjpeg -pix_fmt yuvj420p "$dir/v09.mov"
  ff -f lavfi -i "$src:rate=30000/1001:duration=3.5" -c:v libx264 -pix_fmt yuv420p "$dir/v10.mp4"
  ff -f lavfi -i "$src:rate=15:duration=3" -c:v mpeg4 "$dir/v11.mp4"
  ff -f lavfi -i "$src:rate=50:duration=2" -c:v libx264 -pix_fmt yuv420p "$dir/v12.mp4"
  (cd "$dir/.." && printf '%s\n' videos/v*.*) >"$WORK/videos.txt"
  [[ $(wc -l <"$WORK/videos.txt") == 12 ]] || fail "made $(wc -l <"$WORK/videos.txt") videos, not 12"
  local video
  while read -r video; do
    (cd "$dir/.." && expectedFrames "$video")
  done <"$WORK/videos.txt" | sort >"$WORK/expected.txt"
}

# Waits until none of the job's tasks is pending, running or completing.
waitForJob() { # JOB SECONDS
  waitFor "$2" "end of job $1" jobGone "$1"
}
jobGone() { [[ -z $(squeue -h -j "$1" -o %i 2>/dev/null) ]]; }

tasksRecorded() { # JOB TASKS: the completion log has them all
  (($(grep -c "ArrayJobId=$1 " "$RUN/jobcomp.txt" 2>/dev/null || true) >= $2))
}

# Each task's end state from the completion log: one state for all, or one
# a task in order.
expectTaskStates() { # JOB TASKS STATE...
  local job=$1 tasks=$2 states
  shift 2
  waitFor 30 "record of all $tasks tasks of job $job" tasksRecorded "$job" "$tasks"
  states=$(grep "ArrayJobId=$job " "$RUN/jobcomp.txt" |
    sed -E 's/.* JobState=([A-Z_]+) .* ArrayTaskId=([0-9]+) .*/\2 \1/' | sort -n | awk '{ print $2 }' | paste -sd' ')
  local want=$*
  (($# == 1)) && want=$(printf "$1 %.0s" $(seq "$tasks") | sed 's/ $//')
  [[ $states == "$want" ]] || {
    local out
    for out in "$WORK"/*/slurm-"$job"_*.out; do
      [[ -s $out ]] && echo "--- $out" >&2 && head -n 5 "$out" >&2
    done
    fail "job $job's tasks ended $states, not $want"
  }
}

# The manifests of one batch together: the frames EXPECTED ("VIDEO,N" lines),
# each once; each picture there, as long as its row and its header say, and
# whole to ImageMagick's decoder; no other file in the picture folders.
checkPictures() { # BATCH_DIR EXPECTED MANIFEST...
  local dir=$1 expected=$2 manifest
  shift 2
  for manifest in "$@"; do
    [[ -f $manifest ]] || fail "no manifest $manifest"
    [[ $(head -n 1 "$manifest") == video,file,frame,time_ms,timestamp,keyframe,bytes,score ]] ||
      fail "$manifest: not a manifest's header: $(head -n 1 "$manifest")"
  done
  local rows=$WORK/rows.csv listed=$WORK/listed.txt problems
  tail -q -n +2 "$@" >"$rows"
  cut -d, -f1,3 "$rows" | sort >"$listed"
  problems=$(uniq -d "$listed" | head)
  [[ -z $problems ]] || fail "listed more than once: $problems"
  problems=$(comm -23 <(sort "$expected") "$listed" | head)
  [[ -z $problems ]] || fail "selected but listed by no manifest: $problems"
  problems=$(comm -13 <(sort "$expected") "$listed" | head)
  [[ -z $problems ]] || fail "listed but not selected: $problems"
  # Picture paths in the rows are relative to the batch folder.
  (
    cd "$dir" || exit 1
    checkPictureFiles "$rows"
  )
}

checkPictureFiles() { # ROWS
  local rows=$1 problems sizes
  problems=$(cut -d, -f2,7 "$rows" | perl -ne '
    chomp; my ($file, $bytes) = split /,/;
    open(my $in, "<:raw", $file) or do { print "$file: $!\n"; next };
    my $size = -s $in;
    read($in, my $head, 6) == 6 or do { print "$file: $size bytes, no whole header\n"; next };
    my ($magic, $said) = unpack("a2 V", $head);
    print "$file: no BMP\n" if $magic ne "BM";
    print "$file: $size bytes, its row says $bytes\n" if $size != $bytes;
    print "$file: $size bytes, its header says $said\n" if $size != $said;' | head)
  [[ -z $problems ]] || fail "$problems"
  sizes=$(cut -d, -f2 "$rows" | xargs -d '\n' nice -n 10 identify -regard-warnings -format '%wx%h\n' | sort | uniq -c)
  [[ $sizes =~ ^\ *$(wc -l <"$rows")\ 160x120$ ]] || fail "pictures decoded to: $sizes"
  problems=$(comm -3 <(cut -d, -f2 "$rows" | sort) <(find pictures -mindepth 2 -type f ! -name .strovane-source | sort) | head)
  [[ -z $problems ]] || fail "files in the picture folders and files listed differ: $problems"
}
