#pragma once
// Windows metafile player.
