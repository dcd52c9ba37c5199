#!/bin/bash
# A Slurm job array: 8 tasks, each converting its eighth of list.txt. Submit with
#   sbatch docs/cluster/array-job.sh
# Slurm numbers the tasks 1..8, as --shard counts.
#SBATCH --job-name=frameweld-convert
#SBATCH --array=1-8
#SBATCH --cpus-per-task=2
#SBATCH --mem=2G
#SBATCH --output=convert-%a.log
set -euo pipefail
frameweld-convert --list list.txt -o out --format webm -j "${SLURM_CPUS_PER_TASK}" \
  --shard "${SLURM_ARRAY_TASK_ID}/${SLURM_ARRAY_TASK_COUNT}" --json > "out/report-${SLURM_ARRAY_TASK_ID}.jsonl"
