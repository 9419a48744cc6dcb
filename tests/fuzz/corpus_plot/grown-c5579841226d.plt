LINE

