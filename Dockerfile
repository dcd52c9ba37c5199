# An image with frameweld-convert alone, for batches on a cluster:
#   docker build -t frameweld-convert .
#   docker run --rm -v "$PWD:/data" -w /data frameweld-convert movie.swf -o movie.mp4
# Each index of a job converts its part of a list: frameweld-convert --list LIST -o OUT
# --shard K/N (see docs/cluster.md).
FROM debian:12 AS build
RUN apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      --no-install-recommends build-essential cmake ninja-build pkg-config \
      qt6-base-dev qt6-multimedia-dev qt6-tools-dev qt6-l10n-tools libgl-dev \
      libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev \
      zlib1g-dev liblzma-dev libjpeg62-turbo-dev libgif-dev \
    && rm -rf /var/lib/apt/lists/*
WORKDIR /src
COPY . .
RUN cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DFRAMEWELD_TESTS=OFF \
      -DFRAMEWELD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    && cmake --build build --target frameweld-convert frameweld_man_pages \
    && install -D build/src/cli/frameweld-convert /out/usr/bin/frameweld-convert \
    && install -D -m 644 build/data/man/frameweld-convert.1.gz \
         /out/usr/share/man/man1/frameweld-convert.1.gz

FROM debian:12-slim
# The libraries the converter links (Qt's offscreen platform comes with libqt6gui6) and the
# encoders MP4 and WebM use.
RUN apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      --no-install-recommends libqt6gui6 libqt6multimedia6 libqt6network6 \
      libavformat59 libavcodec59 libavutil57 libswscale6 libswresample4 \
      libgif7 libjpeg62-turbo zlib1g liblzma5 libx264-164 libvpx7 libopus0 fonts-dejavu-core \
    && rm -rf /var/lib/apt/lists/*
COPY --from=build /out/ /
ENV QT_QPA_PLATFORM=offscreen
ENTRYPOINT ["frameweld-convert"]
CMD ["--help"]
