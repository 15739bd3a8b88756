# A library with data and no resources at all.
.data
.long 1
