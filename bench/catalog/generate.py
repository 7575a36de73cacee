#!/usr/bin/env python3
"""Deterministic catalogue test data for the benchmarks.

  generate.py playlist.m3u streams.json categories.json

playlist.m3u:    about 40 MiB, 160,000 entries in 400 groups (live, films, series and radios mixed,
                 some relative addresses, some accented titles, header option lines now and then).
streams.json:    an Xtream live stream list of 100,000 objects, about 40 MiB.
categories.json: the 400 categories the stream list refers to.
"""
import json
import random
import sys

ENTRIES = 160_000
STREAMS = 100_000
GROUPS = 400
WORDS = ["Notícias", "Desporto", "Cinema", "Música", "Infantil", "Documentários", "Séries", "Rádio",
         "Portugal", "Brasil", "Sport", "News", "Kids", "Movies", "Premium", "HD", "FHD", "4K", "Plus", "Max"]


def group_name(rng, index):
    return f"{rng.choice(WORDS)} {rng.choice(WORDS)} {index}"


def playlist(path):
    rng = random.Random(20240501)
    groups = [group_name(rng, i) for i in range(GROUPS)]
    # A bare header, as most providers send it (and as JavaScript parsers expect it to read entries).
    lines = ['#EXTM3U']
    for i in range(ENTRIES):
        group = groups[i % GROUPS]
        title = f"{rng.choice(WORDS)} {rng.choice(WORDS)} {i} {'FHD' if i % 3 else 'HD'}"
        shape = i % 10
        if shape < 6:
            address = f"http://line.provider-{i % 7}.example.com:8080/live/user{i % 50}/pass{i % 50}/{100000 + i}.ts"
            attrs = ''
        elif shape < 8:
            address = f"http://line.provider-{i % 7}.example.com:8080/movie/user{i % 50}/pass{i % 50}/{100000 + i}.mkv"
            attrs = ' tvg-type="movie"'
        elif shape < 9:
            address = f"http://line.provider-{i % 7}.example.com:8080/series/user{i % 50}/pass{i % 50}/{100000 + i}.mp4"
            attrs = ' tvg-type="series"'
        else:
            address = f"streams/radio/{100000 + i}.aac" if i % 20 == 9 else f"https://radio-{i % 13}.example.org/stream/{i}.mp3"
            attrs = ' radio="true"'
        lines.append(f'#EXTINF:-1 tvg-id="channel{i}.example" tvg-name="{title}" '
                     f'tvg-logo="https://logos.example.com/ch/{i:06d}.png" '
                     f'group-title="{group}"{attrs},{title}')
        if i % 50 == 0:
            lines.append("#EXTVLCOPT:http-user-agent=Mozilla/5.0 (Benchmark) Player/1.0")
            lines.append("#EXTVLCOPT:http-referrer=https://portal.example.com/")
        lines.append(address)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def streams(streams_path, categories_path):
    rng = random.Random(20240502)
    categories = [{"category_id": str(100 + i), "category_name": group_name(rng, i), "parent_id": 0}
                  for i in range(GROUPS)]
    categories[7]["category_name"] = "Rádios Nacionais"
    categories[11]["category_name"] = "FM Portugal"
    elements = []
    for i in range(STREAMS):
        elements.append({
            "num": i + 1,
            "name": f"PT | {rng.choice(WORDS)} {rng.choice(WORDS)} {i} {'FHD' if i % 3 else 'HD'}",
            "stream_type": "radio_streams" if i % 97 == 0 else "live",
            "stream_id": 200000 + i,
            "stream_icon": f"https://logos.example.com/images/channel/{i:06d}/logo-large.png",
            "epg_channel_id": f"channel{i}.pt" if i % 4 else None,
            "added": str(1600000000 + i * 37),
            "is_adult": "0",
            "category_id": str(100 + (i * 7) % GROUPS),
            "category_ids": [100 + (i * 7) % GROUPS],
            "custom_sid": "",
            "tv_archive": i % 5 == 0 and 1 or 0,
            "direct_source": "",
            "tv_archive_duration": 3 if i % 5 == 0 else 0,
            "description": "Programação variada \u2013 emissão contínua.",
        })
    with open(streams_path, "w", encoding="utf-8") as out:
        json.dump(elements, out, ensure_ascii=False, separators=(",", ":"))
    with open(categories_path, "w", encoding="utf-8") as out:
        json.dump(categories, out, ensure_ascii=False, separators=(",", ":"))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    playlist(sys.argv[1])
    streams(sys.argv[2], sys.argv[3])
