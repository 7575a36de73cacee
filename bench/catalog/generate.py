#!/usr/bin/env python3
"""Deterministic catalogue test data for the benchmarks.

  generate.py [--shape provider|simple] playlist.m3u streams.json categories.json

playlist.m3u, provider shape (the default): about 40 MiB, 159,501 entries, as large providers send
                 them: CR LF lines, 5 to 7 attributes in an order that changes from line to line,
                 `tvg-name` with accents and commas, about 3,000 groups (one per series), series
                 episodes, `#EXTVLCOPT` lines and long addresses carrying the account's name and
                 password.
playlist.m3u, simple shape: about 40 MiB, 160,000 entries in 400 groups (live, films, series and
                 radios mixed, some relative addresses, some accented titles, header option lines
                 now and then), LF lines, attributes always in the same order.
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


PROVIDER_ENTRIES = 159_501
NAMES = ["Notícias", "Desporto", "Futebol", "Cinema", "Música", "Infantil", "Séries",
         "Ciência", "Câmara", "Ação", "Coração", "Lisboa", "Porto", "Açores", "Região", "São João", "Ópera",
         "Canal", "Mundo", "Clássicos", "Comédia", "Família", "Aventura", "Viagens", "Cozinha", "Natureza"]
COUNTRIES = ["PT", "BR", "ES", "FR", "UK", "US", "IT", "DE"]
QUALITIES = ["HD", "FHD", "4K", "SD", "HEVC"]


def provider_playlist(path):
    """The shape large providers send; see the module text."""
    rng = random.Random(20250601)
    user, password = "u8f3a91c2", "Xk9vQ2mLp"
    hosts = [f"http://cdn{n}.tv.example:8080" for n in range(4)]
    live_groups = [f"{c} | {rng.choice(NAMES)} {rng.choice(QUALITIES)}" for c in COUNTRIES for _ in range(40)]
    film_groups = [f"VOD | {c} | {rng.choice(NAMES)}, {rng.choice(NAMES)}" for c in COUNTRIES for _ in range(30)]
    lines = ['#EXTM3U x-tvg-url="http://cdn0.tv.example:8080/xmltv.php?username=' + user
             + '&password=' + password + '"']
    index = 0
    series_number = 0
    while index < PROVIDER_ENTRIES:
        shape = rng.random()
        if shape < 0.70:
            batch = [("live", rng.choice(live_groups), None)]
        elif shape < 0.98:
            batch = [("movie", rng.choice(film_groups), None)]
        else:
            # A series: its own group, one entry per episode, seasons of 6 to 13 episodes.
            series_number += 1
            name = f"{rng.choice(NAMES)}, {rng.choice(NAMES)} {series_number}"
            group = f"Séries | {name}"
            batch = [("series", group, (name, season, episode)) for season in range(1, rng.randint(1, 3) + 1)
                     for episode in range(1, rng.randint(6, 13) + 1)]
        for kind, group, episode in batch:
            if index >= PROVIDER_ENTRIES:
                break
            number = 1_000_000 + index * 7
            country = group[:2] if kind == "live" else rng.choice(COUNTRIES)
            if kind == "live":
                title = f"{country}: {rng.choice(NAMES)} {rng.choice(NAMES)}, {rng.choice(QUALITIES)}"
                address = f"{hosts[index % 4]}/live/{user}/{password}/{number}.ts"
            elif kind == "movie":
                title = f"{rng.choice(NAMES)}, {rng.choice(NAMES)} {index % 9 + 1}"
                address = f"{hosts[index % 4]}/movie/{user}/{password}/{number}.{'mkv' if index % 3 else 'mp4'}"
            else:
                name, season, ep = episode
                title = f"{name} S{season}E{ep:02d}"
                address = f"{hosts[index % 4]}/series/{user}/{password}/{number}.mkv"
            attributes = [
                f'tvg-id="{country.lower()}.c{index % 997}"' if kind == "live" else 'tvg-id=""',
                f'tvg-name="{title}"',
                f'tvg-logo="http://img.tv.example/{number % 100000:05d}.jpg"',
                f'group-title="{group}"',
            ]
            optional = [f'tvg-chno="{index % 2000 + 1}"', f'tvg-country="{country}"', f'tvg-shift="0"', f'catchup-days="{index % 7 + 1}"', f'tvg-type="{kind}"']
            rng.shuffle(optional)
            attributes += optional[:rng.randint(1, 3)]
            rng.shuffle(attributes)
            lines.append(f'#EXTINF:-1 {" ".join(attributes)},{title}')
            if index % 40 == 0:
                lines.append("#EXTVLCOPT:http-user-agent=Mozilla/5.0 (SMART-TV; Linux)")
                lines.append("#EXTVLCOPT:http-referrer=http://portal.tv.example/")
            lines.append(address)
            index += 1
    with open(path, "w", encoding="utf-8", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")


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
    arguments = sys.argv[1:]
    shape = "provider"
    if arguments[:1] == ["--shape"] and len(arguments) > 1:
        shape = arguments[1]
        arguments = arguments[2:]
    if len(arguments) != 3 or shape not in ("provider", "simple"):
        sys.exit(__doc__)
    (provider_playlist if shape == "provider" else playlist)(arguments[0])
    streams(arguments[1], arguments[2])
