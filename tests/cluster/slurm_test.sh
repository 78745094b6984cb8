#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, started for this test alone:
# munged, slurmctld and slurmd with a generated configuration, state, spool,
# sockets and logs in a temporary folder. Four short files are planned,
# submitted with scripts/corvane-slurm as one array job, and gathered with
# corvane-cli report; the outputs must be valid videos. The daemons started
# here are stopped by their process ids.
#
# Exit status: 0 passed, 1 failed, 77 skipped (the reason on stderr): the
# daemons cannot run here (not root, not installed, they do not start).
#
# Usage: slurm_test.sh CORVANE_CLI SOURCE_DIR WORK_DIR
set -uo pipefail

cli="$1"
source_dir="$2"
work_root="$3"

skip() { echo "SKIPPED: $*" >&2; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "slurmd and munged need root to run jobs as the submitting user"
for tool in munged slurmctld slurmd sbatch squeue sinfo ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps installs slurm-wlm and munge)"
done

mkdir -p "$work_root"
work_root="$(cd "$work_root" && pwd)"
work="$(mktemp -d "$work_root/slurm.XXXXXX")"
chmod 0700 "$work"
pids=()
stop_daemons() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
show_logs() {
  local f
  for f in "$work"/*.log "$work"/logs/*.log; do
    [ -f "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
}
trap stop_daemons EXIT

# munge: a key of our own and a socket in the folder.
head -c 1024 /dev/urandom >"$work/munge.key"
chmod 0400 "$work/munge.key"
munged -F -f --key-file="$work/munge.key" --socket="$work/munge.sock" --pid-file="$work/munged.pid" \
  --log-file="$work/munged.log" --seed-file="$work/munged.seed" 2>"$work/munged.out" &
pids+=($!)
for _ in $(seq 50); do [ -S "$work/munge.sock" ] && break; sleep 0.1; done
[ -S "$work/munge.sock" ] || { show_logs; skip "munged did not start"; }

# Free ports for the two daemons, chosen from this process's id.
base=$((20000 + ($$ % 2000) * 2))
host="$(hostname -s)"
cpus="$(nproc)"
mkdir -p "$work/state" "$work/spool" "$work/logs"
cat >"$work/slurm.conf" <<EOF
ClusterName=corvanetest
SlurmctldHost=$host
SlurmUser=root
SlurmctldPort=$base
SlurmdPort=$((base + 1))
AuthType=auth/munge
AuthInfo=socket=$work/munge.sock
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
SlurmdTimeout=30
NodeName=$host CPUs=$cpus State=UNKNOWN
PartitionName=corvane Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF="$work/slurm.conf"

slurmctld -D -i -f "$SLURM_CONF" >"$work/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" >"$work/slurmd.out" 2>&1 &
pids+=($!)
ready=""
for _ in $(seq 150); do
  state="$(sinfo -h -o %T 2>/dev/null | head -n 1)"
  case "$state" in idle*|mix*|alloc*) ready=1; break ;; esac
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null || { show_logs; skip "a Slurm daemon ended at start"; }; done
  sleep 0.2
done
[ -n "$ready" ] || { show_logs; skip "the node did not become idle within 30 s (state '${state:-none}')"; }

# Four short sources, one of them without sound.
mkdir -p "$work/media" "$work/out"
for i in 0 1 2 3; do
  if [ "$i" -eq 2 ]; then sound=(); else sound=(-f lavfi -i "sine=frequency=$((300 + i * 100)):duration=1"); fi
  ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc=size=320x240:rate=25:duration=1" "${sound[@]}" \
    -c:v mpeg4 -q:v 5 ${sound:+-c:a mp3} "$work/media/clip$i.avi" || fail "cannot make the sources"
done
printf '{"format": "MP4", "folder": "%s"}\n' "$work/out" >"$work/profile.json"
printf '{"version": 1, "layers": [{"kind": "text", "Lines": ["Corvane"]}]}\n' >"$work/design.json"
"$cli" plan --profile "$work/profile.json" --design "$work/design.json" --threads 1 --out "$work/batch.jsonl" \
  "$work"/media/clip*.avi || fail "plan failed"

job="$("$source_dir/scripts/corvane-slurm" --cpus 1 --logs "$work/logs" --cli "$cli" "$work/batch.jsonl")" ||
  { show_logs; fail "submission failed"; }
[[ "$job" =~ ^[0-9]+$ ]] || fail "no job id from corvane-slurm: '$job'"
echo "submitted array job $job"

finished=""
for _ in $(seq 600); do
  if [ -z "$(squeue -h -j "$job" 2>/dev/null)" ]; then finished=1; break; fi
  sleep 0.2
done
[ -n "$finished" ] || { squeue >&2; show_logs; fail "the array job did not finish within 120 s"; }

report="$("$cli" report "$work/batch.jsonl")"
status=$?
echo "$report"
[ "$status" -eq 0 ] || { show_logs; fail "report exit status $status"; }
grep -q "^4 done, 0 incomplete, 0 failed, 0 missing of 4 tasks.$" <<<"$report" || { show_logs; fail "not 4 done"; }
for i in 0 1 2 3; do
  out="$work/out/clip${i}_(new).mp4"
  ffprobe -v error -select_streams v:0 -show_entries stream=codec_type -of csv=p=0 "$out" | grep -q video ||
    fail "$out has no video"
  ffprobe -v error -select_streams a:0 -show_entries stream=codec_type -of csv=p=0 "$out" | grep -q audio ||
    fail "$out has no sound"
done
ls "$work"/logs/"${job}"_*.log >/dev/null 2>&1 || fail "no task log in $work/logs"
echo "PASSED: 4 tasks done by Slurm job $job"
stop_daemons
trap - EXIT
rm -rf "$work"
