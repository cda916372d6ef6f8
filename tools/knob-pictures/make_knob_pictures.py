#!/usr/bin/python3
"""Renders the two cream knob pictures embedded in the plug-in.

Each knob is a height field seen from straight above, lit by a high key light and a
weak fill, with soft specular, cavity occlusion, a soft cast shadow and a contact
shadow where the knob meets the panel. Rendering happens at twice the output size and
is averaged down. The output is deterministic; the PNGs are committed in resources/, so
the build never runs this script.

Usage: /usr/bin/python3 tools/knob-pictures/make_knob_pictures.py [OUTPUT_DIR]
(Debian python3-numpy and python3-pil.)
"""

import math
import sys
from pathlib import Path

import numpy as np
from PIL import Image

OUTPUT_SIZE = 2000
SUPERSAMPLING = 2
CENTRE = OUTPUT_SIZE / 2.0

# Opaque disc extents of each picture, in output pixels (inclusive first and last pixel).
LARGE_DISC = (244, 1755)
SMALL_DISC = (344, 1655)

CREAM = np.array([0.90, 0.81, 0.66], dtype=np.float32)  # linear albedo
POINTER_INK = np.array([0.004, 0.004, 0.004], dtype=np.float32)

# The picture turns with the knob, so the key light sits high: its shading then changes
# little with the rotation.
KEY_LIGHT = np.array([-0.22, -0.30, 0.93], dtype=np.float32)
KEY_INTENSITY = 0.70
FILL_LIGHT = np.array([0.45, 0.35, 0.82], dtype=np.float32)
FILL_INTENSITY = 0.12
AMBIENT = 0.17


def disc_radius(extents):
    first, last = extents
    return (last + 1 - first) / 2.0


def sample_grid(size):
    """Pixel-centre coordinates of the supersampled grid, in output pixels."""
    n = size * SUPERSAMPLING
    axis = (np.arange(n, dtype=np.float32) + 0.5) / SUPERSAMPLING - CENTRE
    return np.meshgrid(axis, axis)


def smoothstep(edge0, edge1, x):
    t = np.clip((x - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def quarter_round(depth_inside, width):
    """0 at an edge rising to 1 at `width` inside it, along a quarter circle."""
    t = np.clip(depth_inside / width, 0.0, 1.0)
    return np.sqrt(1.0 - (1.0 - t) ** 2)


def groove(r, radius, half_width, depth):
    """A shallow rounded groove around the centre."""
    t = np.clip(1.0 - ((r - radius) / half_width) ** 2, 0.0, 1.0)
    return -depth * t


def rounded_box_distance(x, y, half_w, half_h, corner):
    """Signed distance to a rounded rectangle centred on the origin."""
    qx = np.abs(x) - (half_w - corner)
    qy = np.abs(y) - (half_h - corner)
    outside = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
    inside = np.minimum(np.maximum(qx, qy), 0.0)
    return outside + inside - corner


def pointer_mask(x, y, r_from, r_to, half_width):
    """Anti-aliased mask of a line pointing to 12 o'clock (negative y)."""
    along = -y
    across = np.abs(x)
    cap = np.hypot(across, np.maximum(np.maximum(r_from - along, along - r_to), 0.0))
    return np.clip(half_width - cap + 0.5, 0.0, 1.0)


def skirted_knob(x, y, radius):
    """Wide flat skirt with a raised, scalloped cap and a pointer line on the cap."""
    R = radius
    r = np.hypot(x, y)
    theta = np.arctan2(x, -y)

    # Skirt: a gentle cone with machined rings and a rounded outer lip.
    lip = 0.075 * R
    skirt_top = 0.105 * R - 0.035 * R * np.clip((r - 0.6 * R) / (0.4 * R), 0.0, 1.0)
    lip_drop = lip - np.sqrt(np.maximum(lip**2 - np.maximum(r - (R - lip), 0.0) ** 2, 0.0))
    skirt = skirt_top - lip_drop
    skirt += groove(r, 0.885 * R, 0.010 * R, 0.006 * R)
    skirt += groove(r, 0.915 * R, 0.006 * R, 0.004 * R)

    # Cap: a disc with round cutters around its rim, a rounded shoulder and a low dome.
    cap_radius = 0.60 * R
    scallops = 12
    cutter_radius = 0.10 * R
    cutter_centre = cap_radius + 0.07 * R
    step = 2.0 * math.pi / scallops
    nearest = np.round((theta - step / 2) / step) * step + step / 2
    cutter_distance = np.hypot(x - cutter_centre * np.sin(nearest),
                               y + cutter_centre * np.cos(nearest))
    cap_distance = np.maximum(r - cap_radius, cutter_radius - cutter_distance)
    cap_top = 0.30 * R + 0.025 * R * (1.0 - (r / cap_radius) ** 2)
    shoulder = quarter_round(-cap_distance, 0.07 * R)
    cap = skirt + (cap_top - skirt) * shoulder
    height = np.where(cap_distance < 0.0, np.maximum(cap, skirt), skirt)

    # The pointer is a painted line in a faint engraved groove.
    ink = pointer_mask(x, y, 0.10 * R, cap_radius - 0.085 * R, 0.02 * R)
    height -= 0.004 * R * ink
    return height, ink


def pointer_knob(x, y, radius):
    """Plain round knob with a bar-shaped grip carrying the pointer line."""
    R = radius
    r = np.hypot(x, y)

    edge = 0.11 * R
    body_top = 0.17 * R - 0.015 * R * (r / R) ** 2
    body = body_top - edge + edge * quarter_round(R - r, edge)
    body += groove(r, 0.80 * R, 0.012 * R, 0.005 * R)

    bar_distance = rounded_box_distance(x, y, 0.15 * R, 0.80 * R, 0.12 * R)
    bar_top = body_top + 0.20 * R
    bar = body + (bar_top - body) * quarter_round(-bar_distance, 0.08 * R)
    height = np.where(bar_distance < 0.0, np.maximum(bar, body), body)

    ink = pointer_mask(x, y, 0.04 * R, 0.70 * R, 0.024 * R)
    height -= 0.004 * R * ink
    return height, ink


def box_blur(values, radius):
    """Three passes of a separable box filter: close to a Gaussian, linear in size."""
    out = values
    for _ in range(3):
        for axis in (0, 1):
            padded = np.pad(out, [(radius + 1, radius) if a == axis else (0, 0) for a in (0, 1)],
                            mode="edge")
            summed = np.cumsum(padded, axis=axis, dtype=np.float64)
            upper = np.take(summed, np.arange(2 * radius + 1, summed.shape[axis]), axis=axis)
            lower = np.take(summed, np.arange(0, summed.shape[axis] - 2 * radius - 1), axis=axis)
            out = ((upper - lower) / (2 * radius + 1)).astype(np.float32)
    return out


def normals(height):
    spacing = 1.0 / SUPERSAMPLING
    dy, dx = np.gradient(height, spacing)
    n = np.stack([-dx, -dy, np.ones_like(height)], axis=-1)
    return n / np.linalg.norm(n, axis=-1, keepdims=True)


def unit(v):
    return v / np.linalg.norm(v)


def soft_shadow(height, light, radius):
    """Fraction of the key light reaching each point, marched towards the light."""
    light = unit(light)
    horizontal = math.hypot(light[0], light[1])
    rise = light[2] / horizontal
    step = 6
    lit = np.ones_like(height)
    for k in range(1, int(0.3 * radius * SUPERSAMPLING / step)):
        distance = k * step
        sx = -int(round(light[0] / horizontal * distance))
        sy = -int(round(light[1] / horizontal * distance))
        shifted = np.roll(height, (sy, sx), axis=(0, 1))
        ray = height + distance / SUPERSAMPLING * rise
        blocked = (shifted - ray) / (0.06 * distance / SUPERSAMPLING + 1.0)
        lit = np.minimum(lit, 1.0 - np.clip(blocked, 0.0, 1.0))
    return lit


def shade(height, ink, coverage, radius):
    n = normals(height)
    view = np.array([0.0, 0.0, 1.0], dtype=np.float32)

    cavity = box_blur(height, int(0.03 * radius * SUPERSAMPLING)) - height
    occlusion = np.clip(1.0 - 5.0 * cavity / radius, 0.45, 1.0)
    wide_cavity = box_blur(height, int(0.09 * radius * SUPERSAMPLING)) - height
    occlusion *= np.clip(1.0 - 2.0 * wide_cavity / radius, 0.6, 1.0)
    # Where the knob meets the panel, the panel hides most of the sky.
    contact = 0.35 + 0.65 * smoothstep(0.0, 0.07 * radius, height)
    key_lit = 0.65 + 0.35 * soft_shadow(height, KEY_LIGHT, radius)

    albedo = CREAM[None, None, :] * (1.0 - ink[..., None]) + POINTER_INK * ink[..., None]
    # Matte black paint: the pointer keeps only a faint sheen.
    gloss = 0.20 * (1.0 - ink) + 0.03 * ink
    sheen = 0.04 * (1.0 - 0.8 * ink)

    colour = np.zeros(height.shape + (3,), dtype=np.float32)
    for light, intensity, shadow in ((KEY_LIGHT, KEY_INTENSITY, key_lit),
                                     (FILL_LIGHT, FILL_INTENSITY, 1.0)):
        l = unit(light)
        diffuse = np.clip(n @ l, 0.0, 1.0) * intensity * shadow
        half = unit(l + view)
        n_dot_h = np.clip(n @ half, 0.0, 1.0)
        specular = (gloss * n_dot_h**90 + sheen * n_dot_h**10) * intensity * shadow
        colour += albedo * diffuse[..., None] + specular[..., None]
    colour += albedo * (AMBIENT * (0.5 + 0.5 * n[..., 2]))[..., None]
    colour *= (occlusion * contact)[..., None]

    rgba = np.concatenate([colour * coverage[..., None], coverage[..., None]], axis=-1)
    return rgba


def downsample(rgba):
    n = rgba.shape[0] // SUPERSAMPLING
    return rgba.reshape(n, SUPERSAMPLING, n, SUPERSAMPLING, 4).mean(axis=(1, 3))


def to_srgb_bytes(linear):
    linear = np.clip(linear, 0.0, 1.0)
    encoded = np.where(linear <= 0.0031308, 12.92 * linear,
                       1.055 * np.power(linear, 1.0 / 2.4) - 0.055)
    return np.round(encoded * 255.0).astype(np.uint8)


def render(shape_function, extents):
    radius = disc_radius(extents)
    x, y = sample_grid(OUTPUT_SIZE)
    r = np.hypot(x, y)
    coverage = np.clip(radius - r + 0.5 / SUPERSAMPLING, 0.0, 1.0)
    height, ink = shape_function(x, y, radius)
    height = np.where(r < radius, height, 0.0).astype(np.float32)
    premultiplied = downsample(shade(height, ink, coverage, radius))
    alpha = premultiplied[..., 3]
    straight = premultiplied[..., :3] / np.maximum(alpha, 1e-6)[..., None]
    pixels = np.zeros((OUTPUT_SIZE, OUTPUT_SIZE, 4), dtype=np.uint8)
    pixels[..., :3] = to_srgb_bytes(straight)
    pixels[..., 3] = np.round(alpha * 255.0).astype(np.uint8)
    pixels[pixels[..., 3] == 0] = 0  # fully transparent pixels carry no colour
    return Image.fromarray(pixels, "RGBA")


def main():
    out_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources"
    out_dir.mkdir(parents=True, exist_ok=True)
    for name, shape_function, extents in (("knob-large-skirted.png", skirted_knob, LARGE_DISC),
                                          ("knob-small-pointer.png", pointer_knob, SMALL_DISC)):
        image = render(shape_function, extents)
        image.save(out_dir / name, optimize=True)
        print(out_dir / name)


if __name__ == "__main__":
    main()
