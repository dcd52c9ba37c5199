#!/usr/bin/env bash
# Builds the converter's container image and runs the two cluster job files of docs/cluster
# against it the way their engines would: eight indexes side by side over one shared folder,
# then checks that together they converted every input of the list exactly once. Not part of
# CI (it builds a whole image); run it by hand after changing the Dockerfile or the job files.
#
#   scripts/check-image.sh [--keep] [--no-build]
#
# --no-build runs the image tagged frameweld-convert:check as it is; --keep keeps the work folder.
# Uses podman (installed when missing). Where no registry with Debian's images is reachable, the
# base images the Dockerfile names are made from Debian's own archive with debootstrap.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
keep=0
build=1
for arg in "$@"; do
  case $arg in
    --keep) keep=1 ;;
    --no-build) build=0 ;;
    *) echo "unknown option $arg" >&2; exit 2 ;;
  esac
done

need=()
command -v podman >/dev/null || need+=(podman)
command -v debootstrap >/dev/null || need+=(debootstrap)
command -v ffmpeg >/dev/null || need+=(ffmpeg)
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

work=$(mktemp -d)
cleanup() { ((keep)) && echo "kept $work" || rm -rf "$work"; }
trap cleanup EXIT

# The base images: pulled where a registry answers, otherwise made from Debian's archive.
if ! podman image exists docker.io/library/debian:12 && ! podman image exists localhost/debian:12; then
  if ! podman pull -q docker.io/library/debian:12 >/dev/null 2>&1; then
    echo "no registry answers: making debian:12 with debootstrap"
    debootstrap --variant=minbase bookworm "$work/rootfs" http://deb.debian.org/debian >/dev/null
    rm -rf "$work"/rootfs/var/cache/apt/archives/*.deb
    tar -C "$work/rootfs" -c . | podman import -q - localhost/debian:12 >/dev/null
    rm -rf "$work/rootfs"
  fi
fi
for tag in 12 12-slim; do
  podman image exists "debian:$tag" || podman tag "$(podman image inspect -f '{{.Id}}' debian:12)" "localhost/debian:$tag"
done

# The image from the committed tree, as a user's checkout builds it.
if ((build)); then
  mkdir "$work/src"
  git archive HEAD | tar -x -C "$work/src"
  podman build --isolation=chroot --network=host --pull=never -q -t frameweld-convert:check \
    "$work/src" >/dev/null
fi
data=$work/data
mkdir -p "$data/in/a" "$data/in/b" "$data/out-k8s" "$data/out-slurm"

# Runs a command of the image in /data, as a pod or a job task would: `podman run` where this
# machine lets containers start, otherwise a chroot into a container's file system made from the
# image (sandboxes without cgroup or rlimit rights), which runs the same files.
container=$(podman create frameweld-convert:check)
image_root=$(podman mount "$container")
mkdir -p "$image_root/data"
image_env=$(podman image inspect -f '{{range .Config.Env}}{{.}} {{end}}' frameweld-convert:check)
use_podman=1
podman run --rm frameweld-convert:check --version >/dev/null 2>&1 || use_podman=0
((use_podman)) || echo "containers cannot start here: running the image's files under chroot"
run_in_image() {  # shell, command, NAME=VALUE...
  local shell=$1 command=$2; shift 2
  if ((use_podman)); then
    local envs=(); for e in "$@"; do envs+=(-e "$e"); done
    podman run --rm --network=none -v "$data:/data" -w /data "${envs[@]}" \
      --entrypoint "$shell" frameweld-convert:check -c "$command"
  else
    unshare -m --propagation private "$shell" -c 'mount --bind "$1" "$2/data" &&
      mount -t proc proc "$2/proc" && shift 2 && exec chroot "$@"' \
      _ "$data" "$image_root" "$image_root" env -i $image_env "$@" \
      "$shell" -c "cd /data && $command"
  fi
}
cleanup() {
  podman umount "$container" >/dev/null 2>&1 || true
  podman rm "$container" >/dev/null 2>&1 || true
  ((keep)) && echo "kept $work" || rm -rf "$work"
}
run_in_image sh "frameweld-convert --version"

# A collection: videos of several sizes and the shared sample movies, twenty-odd inputs with a
# repeated name, so that shards meet the rule for names an earlier input took.
for i in 1 2 3 4 5 6; do
  ffmpeg -loglevel error -f lavfi -i "testsrc=size=$((80 + 16 * i))x$((60 + 8 * i)):rate=10" \
    -t 1 -c:v mjpeg "$data/in/a/clip$i.avi"
done
cp "$data/in/a/clip1.avi" "$data/in/b/clip1.avi"
shared=$root/../shared/swf-samples
if [[ -d $shared ]]; then
  find "$shared" -name '*.swf' | sort | head -16 | while read -r f; do
    cp "$f" "$data/in/$(basename "$(dirname "$f")")-$(basename "$f")"
  done
fi
(cd "$data" && find in -type f | sort > list.txt)
inputs=$(wc -l < "$data/list.txt")
echo "$inputs inputs"

# The Kubernetes Indexed Job: each pod's command and arguments as the YAML gives them, with its
# index in JOB_COMPLETION_INDEX and the shared volume at /data.
python3 - "$root/docs/cluster/indexed-job.yaml" > "$work/k8s-command" <<'EOF'
import sys
lines = open(sys.argv[1]).read().splitlines()
i = next(n for n, l in enumerate(lines) if l.strip() == "args:")
body = []
for l in lines[i + 2:]:
    if not l.startswith(" " * 14):
        break
    body.append(l.strip())
print(" ".join(body))
EOF
count=$(sed -n 's/^ *completions: *\([0-9]*\).*/\1/p' docs/cluster/indexed-job.yaml)
sed -i 's#/data/out#/data/out-k8s#g' "$work/k8s-command"
pids=()
for ((index = 0; index < count; index++)); do
  run_in_image sh "$(cat "$work/k8s-command")" JOB_COMPLETION_INDEX=$index &
  pids+=($!)
done
k8s_status=0
for p in "${pids[@]}"; do wait "$p" || k8s_status=1; done

# The Slurm job array: the script itself, each task with Slurm's numbering (1..N).
tasks=$(sed -n 's/^#SBATCH --array=1-\([0-9]*\).*/\1/p' docs/cluster/array-job.sh)
sed 's#\bout/#out-slurm/#g; s#-o out #-o out-slurm #' docs/cluster/array-job.sh > "$data/array-job.sh"
pids=()
for ((task = 1; task <= tasks; task++)); do
  run_in_image bash "bash /data/array-job.sh" SLURM_ARRAY_TASK_ID=$task \
    SLURM_ARRAY_TASK_COUNT="$tasks" SLURM_CPUS_PER_TASK=2 &
  pids+=($!)
done
slurm_status=0
for p in "${pids[@]}"; do wait "$p" || slurm_status=1; done

# Together the shards name every input once and every output exists.
check() {  # folder, expected extension
  python3 - "$data" "$1" "$2" "$inputs" <<'EOF'
import json, pathlib, subprocess, sys
data, folder, ext, inputs = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
seen, failed = [], []
for report in sorted((data / folder).glob("report-*.jsonl")):
    for line in report.read_text().splitlines():
        entry = json.loads(line)
        if "input" not in entry:
            continue
        seen.append(entry["input"])
        if entry.get("status") != "ok":
            failed.append(entry)
listed = (data / "list.txt").read_text().split()
outputs = sorted(p.name for p in (data / folder).glob("*." + ext))
problems = []
if sorted(seen) != sorted(listed):
    problems.append(f"inputs reported {len(seen)}, listed {len(listed)}")
if len(outputs) != inputs - len(failed):
    problems.append(f"{len(outputs)} outputs for {inputs} inputs, {len(failed)} failed")
for entry in failed:
    problems.append(f"failed: {entry}")
# Every output is a video FFmpeg reads whole, with the frames its shard reported.
for report in sorted((data / folder).glob("report-*.jsonl")):
    for line in report.read_text().splitlines():
        entry = json.loads(line)
        if entry.get("status") != "ok":
            continue
        path = data / folder / pathlib.PurePosixPath(entry["output"]).name
        frames = subprocess.run(
            ["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
             "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", str(path)],
            capture_output=True, text=True).stdout.strip()
        if frames != str(entry["frames"]):
            problems.append(f"{path.name}: ffprobe reads {frames or 'nothing'}, "
                            f"reported {entry['frames']} frames")
print(f"{folder}: {len(seen)} inputs reported once each, {len(outputs)} outputs" if not problems
      else f"{folder}: " + "; ".join(problems))
sys.exit(1 if problems else 0)
EOF
}
result=0
check out-k8s mp4 || result=1
check out-slurm webm || result=1
((k8s_status == 0 && slurm_status == 0)) || { echo "a shard exited with failure"; result=1; }
((result == 0)) && echo "image and job files: passed"
exit $result
