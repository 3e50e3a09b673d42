"""The ten farm animals: picture n and sound n are always the same animal."""

from collections import namedtuple

Animal = namedtuple("Animal", "name icon call")

# call: recording under /usr/share/tuxpaint/stamps/animals/.
# Chosen so that every animal has both a face and a real call; the donkey is
# left out because its picture reads poorly on a small card.
ANIMALS = [
    Animal("cow", "cow-face", "mammals/bovines/cow.ogg"),
    Animal("pig", "pig-face", "mammals/pig.ogg"),
    Animal("sheep", "ewe", "mammals/bovines/sheep.ogg"),
    Animal("horse", "horse-face", "mammals/equines/horse.ogg"),
    Animal("hen", "chicken", "birds/hen.ogg"),
    Animal("duck", "duck", "birds/duck.ogg"),
    Animal("goat", "goat", "mammals/bovines/goat.ogg"),
    Animal("dog", "dog-face", "mammals/dogs/dog.ogg"),
    Animal("rooster", "rooster", "birds/rooster.ogg"),
    Animal("turkey", "turkey", "birds/turkey.ogg"),
]
