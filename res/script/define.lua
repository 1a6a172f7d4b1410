-- Names for the numbers that the game hands the scripts in the story events and their payloads.

define = define or {}

-- "battle end": result
define.BATTLE_WON = 0
define.BATTLE_LOST = 1
define.BATTLE_NONE = 2 -- escaped or broken off

-- "open shop", "close shop": storage
define.SHOP_HIDDEN = 0
define.SHOP_MAIN = 1
define.SHOP_CAMP = 2
define.SHOP_TOWER = 3
define.SHOP_ENDLESS = 4
define.SHOP_SPECIAL = 5

-- The kinds of a reward or a price ("t" of an asset)
define.ASSET_NONE = 0
define.ASSET_GOLD = 1
define.ASSET_DIAMOND = 2
define.ASSET_EXP = 3
define.ASSET_ITEM = 4
