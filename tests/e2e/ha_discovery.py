"""Checks MQTT discovery messages as Home Assistant reads them.

    ha_discovery.py MESSAGES PERIOD_JSON OBJECT...

MESSAGES holds "TOPIC PAYLOAD" lines (mosquitto_sub -v on homeassistant/#),
PERIOD_JSON one period's message; OBJECT... are the series that must be
announced. Each payload is held to the MQTT sensor's discovery schema as Home
Assistant publishes it: a state topic, a unique id with a device that has
identifiers, a device class from its list with a unit it takes for that class,
a state class it allows for that class, and a value template that finds a
value in the period's message. Prints one line per fault; status 1 if any.
"""
import json
import re
import sys

# Home Assistant's sensor device classes used by weather stations, each with
# the units it takes and the state classes it allows.
PRESSURE_UNITS = {"Pa", "hPa", "kPa", "bar", "cbar", "mbar", "mmHg", "inHg", "psi"}
DEVICE_CLASSES = {
    "temperature": ({"°C", "°F", "K"}, {"measurement"}),
    "humidity": ({"%"}, {"measurement"}),
    "atmospheric_pressure": (PRESSURE_UNITS, {"measurement"}),
    "pressure": (PRESSURE_UNITS, {"measurement"}),
    "illuminance": ({"lx"}, {"measurement"}),
    "voltage": ({"V", "mV", "µV", "kV", "MV"}, {"measurement"}),
    "wind_direction": ({"°"}, {"measurement_angle"}),
    "wind_speed": ({"m/s", "km/h", "ft/s", "mph", "kn", "Beaufort"}, {"measurement"}),
}
STATE_CLASSES = {"measurement", "measurement_angle", "total", "total_increasing"}
ID = re.compile(r"^[A-Za-z0-9_-]+$")
TEMPLATE = re.compile(r"^\{\{ value_json((?:\.[a-z_]+|\[\d+\])+) \}\}$")

faults = []


def fault(topic, why):
    faults.append(f"{topic}: {why}")


def lookup(document, path):
    """The value at a template's path ('.channels[0].mean'), or KeyError."""
    for name, index in re.findall(r"\.([a-z_]+)|\[(\d+)\]", path):
        document = document[name] if name else document[int(index)]
    return document


def main():
    messages, period_file, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
    period = json.load(open(period_file, encoding="utf-8"))
    seen, ids = set(), set()
    for line in open(messages, encoding="utf-8"):
        if not line.strip():
            continue
        topic, _, payload = line.rstrip("\n").partition(" ")
        parts = topic.split("/")
        if len(parts) != 5 or parts[:2] != ["homeassistant", "sensor"] or parts[4] != "config" \
                or not ID.match(parts[2]) or not ID.match(parts[3]):
            fault(topic, "not homeassistant/sensor/<node_id>/<object_id>/config")
            continue
        seen.add(parts[3])
        try:
            c = json.loads(payload)
        except ValueError as e:
            fault(topic, f"not JSON: {e}")
            continue
        if not isinstance(c.get("state_topic"), str) or not c["state_topic"]:
            fault(topic, "no state_topic (required)")
        uid = c.get("unique_id")
        if not isinstance(uid, str) or not uid:
            fault(topic, "no unique_id: no device, no settings in Home Assistant")
        elif uid in ids:
            fault(topic, f"unique_id {uid} twice")
        ids.add(uid)
        device = c.get("device", {})
        if not (device.get("identifiers") or device.get("connections")):
            fault(topic, "a device without identifiers or connections")
        for field in ("name", "model", "sw_version", "manufacturer"):
            if not device.get(field):
                fault(topic, f"the device has no {field}")
        if not c.get("availability_topic", "").endswith("/status"):
            fault(topic, "no availability_topic")
        unit, dc, sc = c.get("unit_of_measurement"), c.get("device_class"), c.get("state_class")
        if dc is not None:
            if dc not in DEVICE_CLASSES:
                fault(topic, f"unknown device_class {dc}")
            else:
                units, states = DEVICE_CLASSES[dc]
                if unit not in units:
                    fault(topic, f"device_class {dc} does not take the unit {unit}")
                if sc is not None and sc not in states:
                    fault(topic, f"device_class {dc} does not allow state_class {sc}")
        if sc is not None and sc not in STATE_CLASSES:
            fault(topic, f"unknown state_class {sc}")
        m = TEMPLATE.match(c.get("value_template", ""))
        if not m:
            fault(topic, f"value_template {c.get('value_template')!r} is not one value of the period")
            continue
        try:
            value = lookup(period, m.group(1))
        except (KeyError, IndexError, TypeError):
            fault(topic, f"value_template {m.group(1)} finds nothing in the period's message")
            continue
        # A number is a measurement with long-term statistics; a text has no
        # device or state class (Home Assistant refuses a text it would average).
        if isinstance(value, (int, float)) and sc is None:
            fault(topic, "a measured series without state_class: no long-term statistics")
        if isinstance(value, str) and (sc is not None or dc is not None or unit is not None):
            fault(topic, f"the text {value!r} with a unit, device or state class")
    for obj in wanted:
        if obj not in seen:
            faults.append(f"{obj}: not announced")
    for f in faults:
        print(f)
    print(f"{len(seen)} sensors announced, {len(faults)} faults")
    return 1 if faults else 0


sys.exit(main())
